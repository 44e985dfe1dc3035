#!/usr/bin/env python3
"""Runs a command and prints its peak resident memory (ru_maxrss of the child).

  bench/session/peak_rss.py build/release/rosalume --headless --size 1920x1080 ...
"""
import resource
import subprocess
import sys

if len(sys.argv) < 2:
    sys.exit("usage: peak_rss.py COMMAND [ARGS...]")
status = subprocess.call(sys.argv[1:])
peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
print(f"peak_rss_mib={peak_kib / 1024:.1f} exit={status}")
sys.exit(status)
