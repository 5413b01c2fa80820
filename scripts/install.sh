#!/usr/bin/env bash
# Installs what is missing, builds the plug-in in Release and puts
# "VT KVQ.vst3" where Linux hosts look for it (~/.vst3).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

source scripts/build-env.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release "${kvq_compilers[@]}"
cmake --build build/release --target VT_KVQ_VST3 -j "$jobs"

bundle="build/release/VT_KVQ_artefacts/Release/VST3/VT KVQ.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/VT KVQ.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/VT KVQ.vst3"
