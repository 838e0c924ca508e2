#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is
# missing. "build" needs the compiler, CMake, ncursesw, libpng, nlohmann-json, libchafa
# (with GLib's headers, which its pkg-config file names) and the X11 fixed fonts
# the contact sheet's labels are made from; "test" adds
# GoogleTest, tmux, xterm with Xvfb and xdotool (a real terminal driven by
# real key and pointer events), the independent picture readers, the
# editors the round trip is tried with (ImageMagick, GraphicsMagick, netpbm,
# Pillow, optipng, pngcrush; GIMP too where it installs: it is large, so it
# is tried on its own and its test cases skip without it), and what the
# installed program meets (man-db and groff for the manual page,
# bash-completion, zsh and fish for the completions, dpkg-dev for the Debian
# package and its dependencies, debootstrap for a bare Debian to install the
# package on), and unshare and mount (a full disk of a test's own); "bench"
# is "test"
# with GNU time; "fuzz" adds clang 14 and its libFuzzer and sanitizer runtimes
# (the tests build the fuzz targets too).
set -eu
want=(g++ cmake make pkg-config libncurses-dev libpng-dev zlib1g-dev nlohmann-json3-dev libchafa-dev libglib2.0-dev
      xfonts-base)
if [ "${1:-build}" = test ] || [ "${1:-build}" = bench ]; then
  want+=(libgtest-dev googletest tmux ncurses-term xterm xvfb xdotool netpbm imagemagick python3-pil pngcheck
         graphicsmagick optipng pngcrush man-db groff-base bash-completion zsh fish dpkg-dev debootstrap
         util-linux mount)
fi
if [ "${1:-build}" = bench ]; then
  want+=(time)
fi
if [ "${1:-build}" = fuzz ] || [ "${1:-build}" = test ]; then
  want+=(clang libclang-rt-14-dev)
fi
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for pkg in "${want[@]}"; do
  installed "$pkg" || missing+=("$pkg")
done
optional=()
if { [ "${1:-build}" = test ] || [ "${1:-build}" = bench ]; } && ! installed gimp; then
  optional=(gimp)
fi
[ ${#missing[@]} -eq 0 ] && [ ${#optional[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
elif [ ${#missing[@]} -eq 0 ]; then
  echo "GIMP is not installed (apt-get install gimp as root): the round trip's GIMP cases are skipped" >&2
  exit 0
else
  echo "Please run as root: apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
"${sudo[@]}" apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
fi
if [ ${#optional[@]} -gt 0 ]; then
  echo "Installing GIMP for the round trip's GIMP cases (they are skipped if it does not install)"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends gimp ||
    echo "GIMP could not be installed: the round trip's GIMP cases are skipped" >&2
fi
