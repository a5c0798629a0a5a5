#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need. Idempotent and quiet:
# nothing is done when all packages are already installed.
set -euo pipefail

packages=(
    g++ cmake ninja-build ccache pkgconf lld
    qt6-base-dev qt6-qpa-plugins libgl-dev
    qt6-translations-l10n fonts-liberation2 fonts-dejavu-core
    libpq-dev postgresql freetds-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    lua5.4
    python3
    libreoffice-calc-nogui libreoffice-writer-nogui poppler-utils
    breeze-icon-theme libqt6svg6
    locales
)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# The tests run number routines under a user's decimal-comma locale as well.
ensure_locale() {
    locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8' && return 0
    echo "setup-deps: generating the locale ru_RU.UTF-8"
    "${sudo[@]}" localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
}

# One query for all of them (a query per package cost CI's run seconds).
# dpkg-query fails when any package is unknown to it (never installed): that is the answer, not an error.
installed=" $({ dpkg-query -W -f='${Package}:${Status}\n' "${packages[@]}" 2>/dev/null || true; } |
    sed -n 's/:install ok installed$//p' | tr '\n' ' ')"
missing=()
for p in "${packages[@]}"; do
    [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    ensure_locale
    exit 0
fi

echo "setup-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
ensure_locale
