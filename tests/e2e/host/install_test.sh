#!/usr/bin/env bash
# Installs the build into a fresh prefix and plays the installed binary from
# another folder, with nothing pointing it at the source tree: it must find
# the assets installed beside it and run without a missing-asset error.
#   install_test.sh BUILD_DIR OUT_DIR
set -u
build="$1"; out="$2"
prefix="$out/prefix"
rm -rf "$out"
mkdir -p "$out/elsewhere"
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$out/install.log" 2>&1 || { cat "$out/install.log"; fail "cmake --install failed"; }
for f in bin/rosalume share/rosalume/assets/Texts.csv share/rosalume/assets/art/title/title.svg \
         share/applications/rosalume.desktop share/icons/hicolor/256x256/apps/rosalume.png; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/rosalume" ] || fail "bin/rosalume is not executable"
# The icon is a 256 x 256 PNG: the signature, then the header's width and height.
head -c 24 "$prefix/share/icons/hicolor/256x256/apps/rosalume.png" | od -An -tx1 | tr -d ' \n' |
  grep -q '^89504e470d0a1a0a0000000d494844520000010000000100' || fail "the icon is not a 256x256 PNG"
grep -qx 'Exec=rosalume' "$prefix/share/applications/rosalume.desktop" || fail "the desktop entry does not start rosalume"
grep -qx 'Icon=rosalume' "$prefix/share/applications/rosalume.desktop" || fail "the desktop entry names no icon"

# The logo, and then the dressing room, whose art is the most of the assets.
run() {
  (cd "$out/elsewhere" && env -u ROSALUME_ASSETS -u DISPLAY -u WAYLAND_DISPLAY \
    "$prefix/bin/rosalume" --headless --data-dir data --gallery gallery "$@") >"$out/run.log" 2>&1
  local status=$?
  cat "$out/run.log"
  [ $status -eq 0 ] || fail "the installed game exited with status $status ($*)"
  grep -q "assets from $prefix/share/rosalume/assets" "$out/run.log" || fail "the installed game did not take the installed assets ($*)"
  ! grep -q '^\[error\]' "$out/run.log" || fail "the installed game logged errors ($*)"
}
run --frames 30
run --frames 30 --scene PrincessGame
echo "the installed game runs with its assets"
