#!/usr/bin/env bash
# Builds the Debian package metermonitor_VERSION_ARCH.deb into the top folder, from a copy of
# the tree in build-deb/ (dpkg-buildpackage writes beside the source it builds), with debian/:
# cmake --install with the prefix /usr, dependencies from dpkg-shlibdeps. Then checks it:
# lintian (no errors), desktop-file-validate and appstreamcli validate on the files it holds.
# JOBS sets the parallel jobs. On an arm64 machine the same command builds the arm64 package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
deb="metermonitor_${version}_${arch}.deb"
work=build-deb
src="$work/metermonitor-${version%-*}"

# The tree as git sees it (new files included, build folders and ignored files left out).
rm -rf "$src"
mkdir -p "$src"
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
    [ -e "$f" ] && printf '%s\0' "$f"
done | xargs -0 cp --parents -t "$src"

(cd "$src" && DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)} noddebs" \
    dpkg-buildpackage -b -us -uc)
mv "$work/$deb" .
echo "built $deb"

# What the package installs, checked by the tools a distribution checks with.
rm -rf "$work/root"
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/metermonitor.desktop"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml
# lintian exits non-zero on an error; its warnings are printed, each one reasoned about in
# the developers' manual.
lintian --fail-on error --info "$deb"
echo "checked $deb: lintian without errors, desktop entry and metainfo valid"
