# Links with lld when the compiler can use it (scripts/bootstrap installs it):
# it links the big test programs several times faster than ld.bfd. Without
# it the system's default linker is used.
option(ROSALUME_FAST_LINKER "Link with lld when available" ON)
if(ROSALUME_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" ROSALUME_HAS_LLD)
  if(ROSALUME_HAS_LLD)
    add_link_options("-fuse-ld=lld")
  endif()
endif()
