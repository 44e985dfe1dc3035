# Precompiled headers: the standard library's big headers and the third-party
# ones nearly every translation unit pulls in (spdlog and fmt through the
# engine's log, nlohmann/json, and GoogleTest for the tests). They are parsed
# once per build into two headers, one for the libraries and programs and one
# for the test programs, which every other target reuses.
#
# Only headers that change with the system packages belong here, never our
# own: a change to one of ours would rebuild everything.
#
# A precompiled header serves only translation units compiled with the same
# flags as the target that made it; gcc checks that and, on a mismatch, reads
# the headers as text again (correct, only slower). -Winvalid-pch turns that
# quiet fallback into a warning, so a target whose flags drift apart shows up.
#
# On by default in unoptimised builds (debug, asan, tsan), where reading the
# headers is a large share of each file's compile time. Optimised builds
# spend their time in the optimiser and gain little; and there gcc 12 warns
# (-Warray-bounds, falsely) about std::string code inlined from a
# precompiled header, which it keeps quiet about when it reads the header.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(_rl_pch_default ON)
else()
  set(_rl_pch_default OFF)
endif()
option(ROSALUME_PCH "Use precompiled headers" ${_rl_pch_default})

set(ROSALUME_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint>
  <cstdio> <cstdlib> <cstring> <deque> <filesystem> <fstream> <functional>
  <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view>
  <thread> <unordered_map> <utility> <variant> <vector>
  <nlohmann/json.hpp> <fmt/format.h> <spdlog/spdlog.h>)

# The flags every target ends up with through rl_engine (spdlog's and fmt's
# definitions, -pthread from the GUI libraries' pkg-config flags), so that the
# headers made here fit them.
function(_rl_pch_target name)
  set(src ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// Holds the precompiled header of ${name}.\n")
  endif()
  add_library(${name} OBJECT ${src})
  target_compile_options(${name} PRIVATE ${ROSALUME_WARNINGS} -pthread)
  target_compile_definitions(${name} PRIVATE _REENTRANT)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE fmt::fmt spdlog::spdlog nlohmann_json::nlohmann_json Threads::Threads ${ARGN})
endfunction()

if(ROSALUME_PCH)
  _rl_pch_target(rl_pch)
  target_precompile_headers(rl_pch PRIVATE ${ROSALUME_PCH_HEADERS})
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
  if(ROSALUME_BUILD_TESTS)
    find_package(GTest REQUIRED)
    _rl_pch_target(rl_test_pch GTest::gtest GTest::gmock)
    target_precompile_headers(rl_test_pch PRIVATE ${ROSALUME_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
  endif()
endif()

# rl_use_pch(TARGET KIND): KIND is "lib" (libraries, programs) or "test".
function(rl_use_pch target kind)
  if(NOT ROSALUME_PCH)
    return()
  endif()
  # Every target gets -pthread and _REENTRANT the way the header's maker
  # does; they change nothing for a target that has them already.
  target_compile_options(${target} PRIVATE -pthread)
  target_compile_definitions(${target} PRIVATE _REENTRANT)
  if(kind STREQUAL "test")
    target_precompile_headers(${target} REUSE_FROM rl_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM rl_pch)
  endif()
endfunction()
