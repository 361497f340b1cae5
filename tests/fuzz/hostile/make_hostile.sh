#!/usr/bin/env bash
# Writes the hostile inputs for every fuzz target into <out>/<target>/: nesting far deeper
# than any record, objects of very many keys, integers beyond 64 bits, absurd dates, and for
# the configuration lines without "=" and ${A} reference chains. Generated, not stored: the
# big ones would only bloat the repository.
set -euo pipefail
out="${1:?usage: make_hostile.sh <out-dir>}"

repeat() { # repeat <text> <count>
    { yes -- "$1" || true; } | head -n "$2" | tr -d '\n'
}
nested() { # nested <depth>: [[[...]]]
    repeat '[' "$1"
    repeat ']' "$1"
}
many_keys() { # many_keys <count>: {"k0":0,"k1":1,...}
    printf '{'
    seq 0 $(($1 - 1)) | awk '{ printf "%s\"k%d\":%d", (NR > 1 ? "," : ""), $1, $1 }'
    printf '}'
}

json_targets=(fuzz_invoice fuzz_invoice_result fuzz_articles fuzz_cashier fuzz_device_data
              fuzz_e_invoice fuzz_file_preferences fuzz_ws_frame fuzz_json_text)
for t in "${json_targets[@]}"; do
    d="$out/$t"
    mkdir -p "$d"
    # A deep array under one key, then another key the reader must still get to.
    { printf '{"items":'; nested 40000; printf ',"type":"AlertsUpdate"}'; } >"$d/nested_40k.json"
    { printf '{"payments":'; nested 80000; printf ',"name":"x"}'; } >"$d/nested_80k.json"
    { printf '['; nested 80000; printf ']'; } >"$d/nested_top.json"
    many_keys 100000 >"$d/keys_100k.json"
    { printf '['; many_keys 100000; printf ']'; } >"$d/keys_100k_list.json"
    # One past the largest unsigned 64-bit integer and the largest itself.
    printf '{"type":"TaxCoreQueueSizeUpdate","data":18446744073709551615,"quantity":18446744073709551615,"id":18446744073709551615,"totalAmount":18446744073709551615}' >"$d/u64_max.json"
    printf '[{"id":18446744073709551616,"price":-18446744073709551616,"quantity":1e400}]' >"$d/beyond_u64.json"
    printf '{"dateAndTimeOfIssue":"999999-12-31T23:59:59.000Z","sdcDateTime":"999999-01-01T00:00:00","issueDate":"999999-01-01","dueDate":"-999999-01-01"}' >"$d/year_999999.json"
done

d="$out/fuzz_env_config"
mkdir -p "$d"
printf 'MW_API_URL=http://127.0.0.1:1/\nthis line has no equals sign\nTITLE=x\n' >"$d/no_equals.env"
printf '=value without key\n==\n' >"$d/empty_key.env"
# A chain that doubles at every step: 64 steps would be 2^64 characters if expanded blindly.
{
    printf 'A0=xxxxxxxx\n'
    for i in $(seq 1 64); do printf 'A%d=${A%d}${A%d}\n' "$i" $((i - 1)) $((i - 1)); done
} >"$d/doubling_chain.env"
# A long straight chain and references that go round in a circle.
{
    for i in $(seq 0 20000); do printf 'B%d=${B%d}\n' "$i" $((i + 1)); done
    printf 'B20001=end\n'
} >"$d/long_chain.env"
printf 'A=${B}\nB=${C}\nC=${A}\nD=${D}${D}\n' >"$d/cycle.env"
{ printf 'KEY='; repeat '${' 50000; repeat '}' 50000; printf '\n'; } >"$d/nested_refs.env"
{ seq 0 99999 | awk '{ printf "K%d=%d\n", $1, $1 }'; } >"$d/keys_100k.env"
printf 'YEAR=999999-01-01\nBIG=18446744073709551615\n' >"$d/values.env"

# The targets with a selector byte: every hostile JSON input behind each of their readers
# ('A' the first). The typed-text target also gets long and odd texts.
selector_targets=(fuzz_e_documents:J fuzz_fiscal_records:K fuzz_bill_parts:K fuzz_typed_text:K)
base="$out/fuzz_invoice"
{ repeat '9' 200000; } >"$out/long_digits.txt"
{ repeat 'Ђ,.' 100000; } >"$out/long_cyrillic.txt"
printf '%s' '1e400' >"$out/overflow.txt"
printf '%s' '-0,00000000000000000000000000000000000001' >"$out/tiny.txt"
printf 'nan\ninf\n-inf\nNaN' >"$out/not_finite.txt"
for entry in "${selector_targets[@]}"; do
    t="${entry%%:*}"
    last="${entry##*:}"
    d="$out/$t"
    mkdir -p "$d"
    for letter in $(printf '%s\n' {A..Z} | sed "/^$last\$/q"); do
        for f in "$base"/*.json; do
            { printf '%s' "$letter"; cat "$f"; } >"$d/$letter-$(basename "$f")"
        done
        if [ "$t" = fuzz_typed_text ]; then
            for f in "$out"/*.txt; do
                { printf '%s' "$letter"; cat "$f"; } >"$d/$letter-$(basename "$f")"
            done
        fi
    done
done
rm -f "$out"/*.txt
