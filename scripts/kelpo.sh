#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine: installs what is missing, builds, then
#   run [FILE]   starts Kelpo (FILE is passed through)
#   test         runs every test, then every test again under the address and
#                undefined-behaviour sanitizers, then every fuzz harness for 30 s
#   bench        builds and runs the benchmarks (see bench/README.md)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build"

packages=(build-essential cmake ninja-build qt6-base-dev qt6-qpa-plugins libgtest-dev
          fonts-arphic-uming)
bench_packages=(libbenchmark-dev time bc)
# clang's sanitizers and libFuzzer, and the symbolizer for their reports.
sanitizer_packages=(clang libclang-rt-14-dev llvm-14)

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

configure_and_build() {
    local dir=$1 type=$2
    shift 2
    cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
    run)
        install_missing "${packages[@]}"
        configure_and_build "$build" RelWithDebInfo -DKELPO_TESTS=OFF
        exec "$build/src/app/kelpo" "$@"
        ;;
    test)
        install_missing "${packages[@]}" "${sanitizer_packages[@]}"
        configure_and_build "$build" RelWithDebInfo -DKELPO_TESTS=ON
        export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
        (cd "$build" && ctest -j "$(nproc)" --output-on-failure --timeout 600)
        # Everything and every test again with clang's sanitizers (a finding stops the
        # program), and the fuzz harnesses built beside them.
        sanitized="$here/build-sanitize"
        configure_and_build "$sanitized" RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
            -DKELPO_TESTS=ON -DKELPO_FUZZ=ON
        (cd "$sanitized" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
            ctest -j "$(nproc)" --output-on-failure --timeout 900)
        exec bash "$here/fuzz/run_all.sh" "$sanitized" "${KELPO_FUZZ_SECONDS:-30}"
        ;;
    bench)
        install_missing "${packages[@]}" "${bench_packages[@]}"
        configure_and_build "$here/build-bench" Release -DKELPO_TESTS=OFF -DKELPO_BENCH=ON
        exec bash "$here/bench/run_all.sh" "$here/build-bench" "$@"
        ;;
    *)
        echo "usage: bash scripts/kelpo.sh run [FILE] | test | bench" >&2
        exit 2
        ;;
esac
