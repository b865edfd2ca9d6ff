#!/usr/bin/env bash
python3 "$(dirname "$0")/../tests/dosbox/check.py"
