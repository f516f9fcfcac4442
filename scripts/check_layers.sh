#!/usr/bin/env bash
# Fails when a folder of the layers includes or links a layer above its own or beside it, and,
# given a build folder, when a library's archive uses a symbol that only such a layer defines.
#   scripts/check_layers.sh [source folder] [build folder]
# The layers and what is checked: scripts/check_layers.py.
exec /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/check_layers.py" "$@"
