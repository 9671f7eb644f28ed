#!/usr/bin/env python3
"""Makes a records server ready for wrk: signs in as the admin, adds one player, pairs one
tablet, and prints the player's id and the tablet's token on one line.
  bench_tablet.py PORT ADMIN_PASSWORD"""
import http.client
import json
import sys

port, password = int(sys.argv[1]), sys.argv[2]
origin = f"http://127.0.0.1:{port}"


def call(method, path, body=None, headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    connection.request(method, path, body=json.dumps(body) if body is not None else "",
                       headers={"Content-Type": "application/json", **(headers or {})})
    response = connection.getresponse()
    return response, response.read()


response, _ = call("POST", "/api/v1/login", {"login": "admin", "password": password})
cookie = response.getheader("Set-Cookie").split(";")[0]
admin = {"Cookie": cookie, "Origin": origin}
_, made = call("POST", "/api/v1/players", {"name": "부하 시험"}, admin)
_, code = call("POST", "/api/v1/pair-codes", None, admin)
_, paired = call("POST", "/api/v1/devices", {"code": json.loads(code)["code"]})
print(json.loads(made)["id"], json.loads(paired)["device_token"])
