#!/usr/bin/env bash
# The Debian package on a machine without the build packages: a minimal
# Debian of the host's release is bootstrapped into a folder of the build
# tree, the package is installed there with apt-get from a file, and
# nevrath --version, man nevrath and bash completion are tried in it.
# Needs root (chroot), debootstrap and Debian's mirror; exit status 77 (a
# skip) when one of them is missing.
#
# Usage: bare_system_install.sh BUILD_DIR CPACK SOURCE_DIR
set -u
build=$1
cpack=$2
source_dir=$3
work=$build/bare-system
system=$work/root

[ "$(id -u)" -eq 0 ] || { echo "skipped: chroot needs root"; exit 77; }
command -v debootstrap >/dev/null || { echo "skipped: debootstrap is not installed"; exit 77; }
. /etc/os-release
[ -n "${VERSION_CODENAME:-}" ] || { echo "skipped: no Debian release named in /etc/os-release"; exit 77; }
mirror=$(sed -n 's/^URIs: *\(http[^ ]*debian\)$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}

# Nothing is ever mounted inside, so removing the folder removes only files.
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

failures=0
pass() { echo "ok: $1"; }
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }
inside() { chroot "$system" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

"$cpack" -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$work"/package/nevrath_*.deb)

if ! debootstrap --variant=minbase "$VERSION_CODENAME" "$system" "$mirror" >"$work/debootstrap.log" 2>&1; then
  tail -n 5 "$work/debootstrap.log"
  echo "skipped: no minimal $VERSION_CODENAME could be bootstrapped from $mirror"
  exit 77
fi
cp /etc/resolv.conf "$system/etc/resolv.conf"
build_packages=$(for package in g++ cmake libncurses-dev libpng-dev; do
  inside dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q 'install ok installed' && echo "$package"
done)
[ -z "$build_packages" ] && pass "the bare system has no build package" || fail "the bare system has $build_packages"

cp "$deb" "$system/tmp/"
if inside sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/nevrath_*.deb' \
     >"$work/install.log" 2>&1; then
  pass "apt-get install ./nevrath_*.deb brings its dependencies"
else
  tail -n 20 "$work/install.log"
  fail "apt-get install of the package"
fi
version=$(inside nevrath --version 2>&1 | head -n 1)
[ "$version" = "nevrath $(sed -n 's/^.*\bnevrath_\([^-]*\)-.*$/\1/p' <<<"${deb##*/}")" ] &&
  pass "nevrath --version: $version" || fail "nevrath --version said: $version"

# A user's machine has man and bash-completion; neither is a build package.
inside sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq man-db bash-completion' >"$work/tools.log" 2>&1 ||
  { tail -n 20 "$work/tools.log"; fail "apt-get install man-db bash-completion"; }
page=$(inside sh -c 'MANWIDTH=80 man nevrath 2>&1' | sed -n '4p')
case $page in
  *"nevrath - convert TLB art archives"*) pass "man nevrath: $(echo $page)" ;;
  *) fail "man nevrath shows: $page" ;;
esac

cp "$source_dir/tests/install/complete_bash.sh" "$system/tmp/"
mkdir -p "$system/tmp/art/pictures"
touch "$system/tmp/art/castle.tlb" "$system/tmp/art/ALW1.TLB" "$system/tmp/art/notes.txt"
offered=$(inside sh -c 'cd /tmp/art && bash /tmp/complete_bash.sh /usr/share "nevrath --fo"')
[ "$offered" = "--format" ] && pass "bash completes --fo to --format" || fail "bash offers for --fo: $offered"
offered=$(inside sh -c 'cd /tmp/art && bash /tmp/complete_bash.sh /usr/share "nevrath " | sort | tr "\n" " "')
[ "$offered" = "ALW1.TLB castle.tlb pictures " ] && pass "bash offers the archives and directories" ||
  fail "bash offers for an archive: $offered"

if [ "$failures" -eq 0 ]; then echo "all checks passed"; else echo "$failures check(s) failed"; exit 1; fi
