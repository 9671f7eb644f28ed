#!/usr/bin/env python3
"""The disk's reference for the records server: one SQLite writer alone, in WAL mode with
synchronous=FULL as the server keeps its file, committing a batch of eleven records per
transaction for the seconds given. Prints batches and records a second as JSON.
  sqlite_writer.py FOLDER SECONDS"""
import json
import os
import sqlite3
import sys
import time

folder, seconds = sys.argv[1], float(sys.argv[2])
path = os.path.join(folder, "writer.sqlite3")
db = sqlite3.connect(path, isolation_level=None)
db.execute("PRAGMA journal_mode=WAL")
db.execute("PRAGMA synchronous=FULL")
db.execute("CREATE TABLE records (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, "
           "player_id BIGINT NOT NULL, file INTEGER NOT NULL, started_at TEXT NOT NULL, "
           "text TEXT NOT NULL, device_id BIGINT)")
db.execute("CREATE INDEX records_in_play_order ON records (player_id, file, started_at, seq)")
line = "2026-12-16T10:00:00,1,1,time,혈압약,아침,아침,1,1500\r\n"
batches = 0
start = time.monotonic()
while time.monotonic() - start < seconds:
    db.execute("BEGIN IMMEDIATE")
    for r in range(11):
        db.execute("INSERT INTO records (id, player_id, file, started_at, text, device_id) "
                   "VALUES (?, 1, ?, '2026-12-16T10:00:00', ?, 1) ON CONFLICT (id) DO NOTHING",
                   (f"{batches:016x}-{r}", 0 if r == 0 else 1, line))
    db.execute("COMMIT")
    batches += 1
elapsed = time.monotonic() - start
db.close()
print(json.dumps({"batches_per_second": round(batches / elapsed, 1),
                  "records_per_second": round(11 * batches / elapsed, 1)}))
