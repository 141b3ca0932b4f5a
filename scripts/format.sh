#!/usr/bin/env bash
# Formats the C++ sources and headers under app, engine, plugins, runner, tests and bench with the
# project's .clang-format. With --check nothing changes: the files that are not formatted are
# listed and the script fails. Generated files ("do not edit" near the top) are left alone.
# Further arguments (paths from the project root) limit the run to those files or folders.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

check=0
if [ "${1:-}" = --check ]; then
    check=1
    shift
fi
# The version scripts/setup.sh installs; another version lays out some lines differently.
clang_format="${VELMO_CLANG_FORMAT:-clang-format-19}"
if ! command -v "$clang_format" >/dev/null; then
    echo "format: $clang_format is missing; scripts/setup.sh installs it" >&2
    exit 2
fi

paths=("$@")
[ ${#paths[@]} -gt 0 ] || paths=(app engine plugins runner tests bench)
candidates=()
while IFS= read -r -d '' file; do
    case "$file" in
        *.c | *.cc | *.cpp | *.cxx | *.h | *.hh | *.hpp) [ -f "$file" ] && candidates+=("$file") ;;
    esac
done < <(if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # Tracked and new files, not the ignored build folders.
    git ls-files -z --cached --others --exclude-standard -- "${paths[@]}"
else
    find "${paths[@]}" -type f -print0
fi)
[ ${#candidates[@]} -gt 0 ] || exit 0
declare -A generated=()
while IFS= read -r file; do
    generated["$file"]=1
done < <(awk 'FNR <= 5 && tolower($0) ~ /do not edit/ { print FILENAME; nextfile }' \
    "${candidates[@]}")
files=()
for file in "${candidates[@]}"; do
    [ -n "${generated[$file]:-}" ] || files+=("$file")
done
[ ${#files[@]} -gt 0 ] || exit 0

if [ "$check" -eq 0 ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$clang_format" -i
    exit 0
fi

unformatted="$(printf '%s\0' "${files[@]}" |
    xargs -0 -n 50 "$clang_format" --dry-run -ferror-limit=1 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: \(warning\|error\): code should be clang-formatted.*/\1/p' |
    sort -u)"
if [ -n "$unformatted" ]; then
    echo "These files are not formatted; scripts/format.sh formats them:" >&2
    echo "$unformatted" | sed 's/^/  /' >&2
    exit 1
fi
echo "format: ${#files[@]} files are formatted"
