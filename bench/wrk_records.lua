-- A tablet's outbox under wrk: every request is one new records batch (a session and its
-- ten answers, eleven records) with ids of its own, for the player and token given in
-- the environment (BENCH_PLAYER, BENCH_TOKEN); JSON line at the end as wrk_report.lua.
local threads = 0
local sessions = "vantel_55_medication_prospective_sessions.csv"
local answers = "vantel_55_medication_prospective_answers.csv"
local started = "2026-12-16T10:00:00"
local player = os.getenv("BENCH_PLAYER")
local run = os.getenv("BENCH_RUN") or "0"

setup = function(thread)
  threads = threads + 1
  thread:set("id", threads)
end

local count = 0
local token_header = "Bearer " .. (os.getenv("BENCH_TOKEN") or "")

request = function()
  count = count + 1
  local key = string.format("%08x%08x%016x", tonumber(run), id, count)
  local parts = {}
  parts[1] = string.format('{"id":"%s-s","player":%s,"file":"%s","text":"' ..
    'vantel_55_medication_prospective,completed,%s,%s,600,ko,2,10,0,0,0,%d\\r\\n"}',
    key, player, sessions, started, started, count % 1000)
  for a = 1, 10 do
    parts[a + 1] = string.format('{"id":"%s-a%d","player":%s,"file":"%s","text":"' ..
      '%s,1,%d,time,혈압약,아침,아침,1,1500\\r\\n"}', key, a, player, answers, started, a)
  end
  local body = '{"records":[' .. table.concat(parts, ",") .. ']}'
  return wrk.format("POST", "/api/v1/records",
    {["Authorization"] = token_header, ["Content-Type"] = "application/json"}, body)
end
done = function(summary, latency, requests)
  local errors = summary.errors
  io.write(string.format(
    '{"rps": %.1f, "p50_ms": %.3f, "p99_ms": %.3f, "requests": %d, "failed": %d}\n',
    summary.requests / (summary.duration / 1e6), latency:percentile(50) / 1000,
    latency:percentile(99) / 1000, summary.requests,
    errors.connect + errors.read + errors.write + errors.timeout + errors.status))
end
