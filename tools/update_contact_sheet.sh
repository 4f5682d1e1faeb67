#!/usr/bin/env bash
# Rebuilds the data and copies the fresh contact sheet over the committed one.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target contact_sheet
cp build/contact_sheet.png tools/contact_sheet.png
