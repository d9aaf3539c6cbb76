#!/usr/bin/env bash
# CI: generates the IgnoreCase table again from the pinned Unicode data (Debian's unicode-data,
# the version named in gen_case_table.js) and fails when it differs from the committed
# engine/syntax/case_table.inc. To update the table: node engine/tools/gen_case_table.js >
# engine/syntax/case_table.inc, and review the difference.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-deps.sh tables
table=engine/syntax/case_table.inc
generated=$(mktemp)
trap 'rm -f "$generated"' EXIT
node engine/tools/gen_case_table.js >"$generated"
if ! diff -u "$table" "$generated"; then
  echo "check-case-table: $table is not what engine/tools/gen_case_table.js makes (diff above)" >&2
  exit 1
fi
echo "check-case-table: $table is what the pinned Unicode data gives ($(grep -c '^{' "$table") rows)"
