#!/bin/sh
# Stand-in for the trade side's invoicing program: records the words it was started with, one a
# line, in the file named by WG_INVOICE_RECORD (else invoice-args.txt beside itself).
out="${WG_INVOICE_RECORD:-$(dirname "$0")/invoice-args.txt}"
: > "$out.tmp"
for word in "$@"; do printf '%s\n' "$word" >> "$out.tmp"; done
mv "$out.tmp" "$out"
