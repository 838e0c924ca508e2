#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is
# missing. "build" needs the compiler, CMake, ncursesw, libpng, nlohmann-json, libchafa
# (with GLib's headers, which its pkg-config file names) and the X11 fixed fonts
# the contact sheet's labels are made from; "test" adds
# GoogleTest, tmux, xterm with Xvfb and xdotool (a real terminal driven by
# real key and pointer events), the independent picture readers, and what
# the installed program meets (man-db and groff for the manual page,
# bash-completion, zsh and fish for the completions, dpkg-dev for the Debian
# package and its dependencies, debootstrap for a bare Debian to install the
# package on); "bench" is "test"
# with GNU time; "fuzz" adds clang 14 and its libFuzzer and sanitizer runtimes
# (the tests build the fuzz targets too).
set -eu
want=(g++ cmake make pkg-config libncurses-dev libpng-dev zlib1g-dev nlohmann-json3-dev libchafa-dev libglib2.0-dev
      xfonts-base)
if [ "${1:-build}" = test ] || [ "${1:-build}" = bench ]; then
  want+=(libgtest-dev googletest tmux ncurses-term xterm xvfb xdotool netpbm imagemagick python3-pil pngcheck
         man-db groff-base bash-completion zsh fish dpkg-dev debootstrap)
fi
if [ "${1:-build}" = bench ]; then
  want+=(time)
fi
if [ "${1:-build}" = fuzz ] || [ "${1:-build}" = test ]; then
  want+=(clang libclang-rt-14-dev)
fi
missing=()
for pkg in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "Please run as root: apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
