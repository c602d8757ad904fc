#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build with
# warnings as errors, and an address + undefined-behaviour sanitizer build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
jobs="$(nproc)"

run_suite() {
    local dir="$1"; shift
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVLIN_WERROR=ON "$@"
    cmake --build "$dir" --parallel "$jobs"
    (cd "$dir" && ctest --output-on-failure --parallel "$jobs")
}

run_suite "$root/build/tests"
(
    # Leaks are checked too; the suppression file names only what is not ours.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export LSAN_OPTIONS=suppressions="$root/tests/lsan-suppressions.txt"
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    run_suite "$root/build/sanitize" -DTAVLIN_SANITIZE=ON -DTAVLIN_BUILD_BENCH=OFF
)

# Fuzzing: each libFuzzer target runs for a bounded time (TAVLIN_FUZZ_SECONDS, 60 s by default)
# from its seed corpus in fuzz/; new inputs it finds stay in the build tree. Needs clang, which
# the package list installs.
if command -v clang++ >/dev/null 2>&1; then
    fuzz_build="$root/build/fuzz"
    cmake -S "$root" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DTAVLIN_FUZZ=ON -DTAVLIN_BUILD_TESTS=OFF -DTAVLIN_BUILD_BENCH=OFF
    cmake --build "$fuzz_build" --parallel "$jobs" --target fuzz_framepath fuzz_intervalreport fuzz_sessionfile
    for target in framepath intervalreport sessionfile; do
        mkdir -p "$fuzz_build/corpus/$target"
        "$fuzz_build/fuzz/fuzz_$target" -max_total_time="${TAVLIN_FUZZ_SECONDS:-60}" -timeout=10 \
            -print_final_stats=1 -dict="$root/fuzz/$target.dict" -artifact_prefix="$fuzz_build/" \
            "$fuzz_build/corpus/$target" "$root/fuzz/corpus/$target"
    done
else
    echo "clang++ not found: fuzzing skipped" >&2
fi
