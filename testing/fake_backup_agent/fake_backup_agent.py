#!/usr/bin/python3
"""A scriptable stand-in for the backup agent's REST API and event stream.

It speaks plain HTTP/1.1 and websocket on one loopback port, like the real
agent, serves the session, ownership and host-name calls, writes the login
secret file, and records everything it receives so that tests can check the
exact requests a client sent.  Everything under /_control/ is the test's own
API: it is never recorded and never scripted.

Start:   fake_backup_agent.py [--port N] [--host 127.0.0.1] [--secret-dir DIR] [--exit-on-stdin-eof]
         --port 0 picks a free port.  Once the socket is bound the process
         prints one line "LISTENING <port>" on standard output.
Stop:    SIGTERM or SIGINT.
"""

import argparse
import asyncio
import html
import itertools
import json
import os
import re
import shutil
import signal
import struct
import tempfile
import urllib.parse
import uuid

from aiohttp import WSMsgType, web

CONTROL_PREFIX = "/_control/"

# A scripted body longer than this is written in pieces of this size: handed to aiohttp in one
# write, 64 MiB took 0.6 s to reach a client on loopback, in pieces of 1 MiB 0.03 s.
WRITE_PIECE = 1024 * 1024

# The forms of the request an "echo_in" template can write back, as a peer's error page or
# message would: the body as it came, JSON-quoted (without the outer quotes), as HTML text,
# percent-encoded as a URL or as a form, and the bearer token the request carried.
ECHO_FORMS = {
    "body": lambda body, token: body,
    "body_json": lambda body, token: json.dumps(body)[1:-1],
    "body_html": lambda body, token: html.escape(body),
    "body_percent": lambda body, token: urllib.parse.quote(body, safe=""),
    "body_form": lambda body, token: urllib.parse.quote_plus(body),
    "token": lambda body, token: token,
}
ECHO_PLACEHOLDER = re.compile(r"\{(" + "|".join(ECHO_FORMS) + r")\}")


def braced(u):
    return "{" + str(u).lower() + "}"


def normalise_id(text):
    """Session ids arrive braced; accept the bare form as well."""
    t = text.strip()
    if t.startswith("{"):
        t = t[1:]
    if t.endswith("}"):
        t = t[:-1]
    try:
        return braced(uuid.UUID(t))
    except ValueError:
        return None


def default_config():
    return {
        "hostname": "fake-backup-agent",
        # Content written to every new secret file (text).
        "secret": None,
        "timeout_minutes": 30,
        # Requests other than the session opening need a valid bearer token.
        "require_auth": True,
        # When true, a close frame from a websocket client gets no answer.
        "ws_ignore_close": False,
    }


def default_owner():
    return {
        "id": None,
        "name": "",
        "type": "NoOwner",
        "friendlyType": "",
        "mode": "NotSet",
        "friendlyMode": "",
        "isUnderMdm": False,
    }


class FakeAgent:
    def __init__(self, secret_dir):
        self.secret_dir = secret_dir
        self.request_counter = itertools.count(1)
        self.token_counter = itertools.count(1)
        self.ws_counter = itertools.count(1)
        self.http_transports = set()
        self.websockets = {}  # id -> (WebSocketResponse, transport)
        self.reset()

    def reset(self):
        self.config = default_config()
        self.requests = []
        self.ws_log = []
        self.rules = []
        self.sessions = {}  # braced id -> {"token": str|None, "secretPath": str, ...}
        self.owner = default_owner()
        self.subscribed = {}  # ws id -> token of the last SubscribeAll

    # ----- recording and scripting -------------------------------------

    async def record(self, request):
        body = await request.read()
        entry = {
            "seq": next(self.request_counter),
            "method": request.method,
            "target": request.raw_path,
            "path": request.raw_path.split("?", 1)[0],
            "query": request.query_string,
            "headers": [[k.decode("latin-1"), v.decode("latin-1")] for k, v in request.raw_headers],
            "body": body.decode("utf-8", errors="replace"),
            "body_hex": body.hex(),
            "has_body": len(body) > 0,
        }
        self.requests.append(entry)
        return entry, body

    @staticmethod
    def rule_body(rule):
        """The scripted body's bytes: "body" as UTF-8, or the file named by "body_file" as it
        was when the rule was scripted."""
        if "body_file_bytes" in rule:
            return rule["body_file_bytes"]
        return rule.get("body", "").encode("utf-8")

    def take_rule(self, method, path):
        for rule in self.rules:
            if rule["count"] <= 0:
                continue
            if rule.get("method") and rule["method"] != method:
                continue
            if rule["path"] != path:
                continue
            rule["count"] -= 1
            return dict(rule)
        return None

    # ----- HTTP ---------------------------------------------------------

    async def handle(self, request):
        if request.path.startswith(CONTROL_PREFIX):
            return await self.control(request)
        self.http_transports.add(request.transport)
        entry, body = await self.record(request)
        rule = self.take_rule(request.method, entry["path"])
        if rule is not None:
            if rule.get("hang"):
                await asyncio.sleep(float(rule["hang"]))
            if rule.get("drop"):
                if request.transport is not None:
                    request.transport.abort()
                raise asyncio.CancelledError()
            if "status" in rule and "cut" in rule:
                # The whole length announced, then only the first "cut" bytes of the body;
                # after "stall" seconds the connection is dropped.
                data = self.rule_body(rule)
                resp = web.StreamResponse(status=int(rule["status"]))
                resp.content_type = rule.get("content_type", "application/json")
                resp.content_length = len(data)
                await resp.prepare(request)
                await resp.write(data[:int(rule["cut"])])
                await asyncio.sleep(float(rule.get("stall", 0)))
                if request.transport is not None:
                    request.transport.abort()
                raise asyncio.CancelledError()
            if "status" in rule and rule.get("chunked"):
                # No length up front: the body in chunks of 16 bytes.
                resp = web.StreamResponse(status=int(rule["status"]))
                resp.content_type = rule.get("content_type", "application/json")
                resp.enable_chunked_encoding()
                await resp.prepare(request)
                data = self.rule_body(rule)
                for i in range(0, len(data), 16):
                    await resp.write(data[i:i + 16])
                await resp.write_eof()
                return resp
            if "status" in rule:
                answer = self.scripted_body(rule, body, request)
                content_type = rule.get("content_type", "application/json")
                if len(answer) <= WRITE_PIECE:
                    return web.Response(status=int(rule["status"]), body=answer, content_type=content_type)
                resp = web.StreamResponse(status=int(rule["status"]))
                resp.content_type = content_type
                resp.content_length = len(answer)
                await resp.prepare(request)
                view = memoryview(answer)
                for i in range(0, len(answer), WRITE_PIECE):
                    await resp.write(view[i:i + WRITE_PIECE])
                await resp.write_eof()
                return resp
        return await self.serve(request, entry, body)

    @staticmethod
    def scripted_body(rule, body, request):
        """The body of a scripted answer.

        "echo": the request's own body, byte for byte.  "echo_quoted": n puts it into an
        error object's message instead, quoted n - 1 more times as a JSON string (a peer
        quoting a request that quoted one).  "echo_in": a template whose placeholders
        ({body}, {body_json}, {body_html}, {body_percent}, {body_form}, {token}) are
        replaced by those forms of the request.  "cut_after": the answer ends right after
        the first occurrence of that text (an answer cut short).
        """
        if "echo_in" in rule:
            text = body.decode("utf-8", errors="replace")
            auth = request.headers.get("Authorization", "")
            token = auth[len("Bearer "):] if auth.startswith("Bearer ") else ""
            answer = ECHO_PLACEHOLDER.sub(lambda m: ECHO_FORMS[m.group(1)](text, token),
                                          rule["echo_in"]).encode("utf-8")
        elif rule.get("echo_quoted"):
            text = body.decode("utf-8", errors="replace")
            for _ in range(int(rule["echo_quoted"]) - 1):
                text = json.dumps(text)
            answer = json.dumps({"type": "Refused", "message": "Refused: " + text}).encode("utf-8")
        elif rule.get("echo"):
            answer = body
        else:
            answer = FakeAgent.rule_body(rule)
        cut = rule.get("cut_after")
        if cut:
            at = answer.find(cut.encode("utf-8"))
            if at >= 0:
                answer = answer[:at + len(cut.encode("utf-8"))]
        return answer

    def error(self, status, type_, message):
        return web.json_response({"type": type_, "message": message, "stackTrace": ""}, status=status)

    def token_valid(self, request):
        if not self.config["require_auth"]:
            return True
        auth = request.headers.get("Authorization", "")
        if not auth.startswith("Bearer "):
            return False
        token = auth[len("Bearer "):]
        return any(s.get("token") == token for s in self.sessions.values())

    async def serve(self, request, entry, body):
        method = request.method
        parts = [p for p in entry["path"].split("/") if p]
        if parts[:1] == ["auth-session"]:
            return await self.serve_session(request, method, parts, body)
        if parts[:1] == ["ownership"]:
            if not self.token_valid(request):
                return self.error(401, "Unauthorized", "Invalid or missing token")
            return self.serve_ownership(request, method, parts, body)
        if method == "GET" and parts == ["server-info", "hostname"]:
            return web.json_response(self.config["hostname"])
        return self.error(404, "NotFound", "No such resource: %s %s" % (method, entry["path"]))

    async def serve_session(self, request, method, parts, body):
        if method == "POST" and parts == ["auth-session", "check-connected"]:
            return web.Response(status=200)
        if method == "POST" and parts == ["auth-session"]:
            try:
                data = json.loads(body.decode("utf-8"))
            except ValueError:
                return self.error(400, "BadRequest", "Malformed session request")
            wanted = data.get("authSessionId")
            sid = None
            if isinstance(wanted, dict) and isinstance(wanted.get("uuidStr"), str):
                sid = normalise_id(wanted["uuidStr"])
                if sid not in self.sessions:
                    return self.error(404, "SessionNotFound", "Session %s is unknown" % wanted["uuidStr"])
            if sid is None:
                sid = braced(uuid.uuid4())
            secret = self.config["secret"]
            if secret is None:
                secret = uuid.uuid4().hex
            path = os.path.join(self.secret_dir, "session-%s.secret" % sid.strip("{}"))
            fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
            with os.fdopen(fd, "wb") as f:
                f.write(secret.encode("utf-8"))
            old = self.sessions.get(sid, {})
            self.sessions[sid] = {"token": old.get("token"), "secretPath": path,
                                  "userId": data.get("userId"), "userName": data.get("userName"),
                                  "ownershipType": data.get("ownershipType")}
            return web.json_response({"authSessionId": {"uuidStr": sid}, "secretKeyPath": path,
                                      "timeoutMinutes": self.config["timeout_minutes"]})
        if len(parts) >= 2:
            sid = normalise_id(parts[1])
            session = self.sessions.get(sid) if sid else None
            if method == "PUT" and len(parts) == 2:
                try:
                    data = json.loads(body.decode("utf-8"))
                except ValueError:
                    return self.error(400, "BadRequest", "Malformed login request")
                if sid is None:
                    return self.error(400, "BadRequest", "Malformed session id")
                if session is None:
                    # A session opened by a scripted answer: take the secret on trust.
                    session = {"secretPath": None}
                    self.sessions[sid] = session
                elif session.get("secretPath"):
                    with open(session["secretPath"], "rb") as f:
                        expected = f.read().decode("utf-8", errors="replace")
                    if data.get("secret") != expected:
                        return self.error(401, "AuthenticationFailed", "Wrong secret")
                session["token"] = "token-%d" % next(self.token_counter)
                return web.json_response({"token": session["token"]})
            if session is None:
                return self.error(404, "SessionNotFound", "Session %s is unknown" % parts[1])
            auth_ok = request.headers.get("Authorization") == "Bearer %s" % session.get("token")
            if method == "POST" and len(parts) == 3 and parts[2] == "keep-alive":
                if not auth_ok:
                    return self.error(401, "Unauthorized", "Invalid or missing token")
                return web.Response(status=200)
            if method == "DELETE" and len(parts) == 2:
                if not auth_ok:
                    return self.error(401, "Unauthorized", "Invalid or missing token")
                del self.sessions[sid]
                return web.json_response({"token": ""})
        return self.error(404, "NotFound", "No such session call")

    def serve_ownership(self, request, method, parts, body):
        if method == "GET" and parts == ["ownership"]:
            return web.json_response(self.owner)
        if method == "GET" and parts == ["ownership", "has-owner"]:
            return web.json_response({"value": self.owner["type"] != "NoOwner"})
        if method == "PUT" and parts == ["ownership", "request"]:
            try:
                data = json.loads(body.decode("utf-8"))
            except ValueError:
                return self.error(400, "BadRequest", "Malformed ownership request")
            if not isinstance(data, dict):
                return self.error(400, "BadRequest", "Ownership request must be an object")
            if self.owner["type"] != "NoOwner" and not data.get("force"):
                return self.error(409, "AlreadyOwned", "The agent already has an owner")
            self.owner = default_owner()
            self.owner.update({"id": {"uuidStr": braced(uuid.uuid4())}, "name": data.get("name", ""),
                               "type": "TOLVEX", "friendlyType": "Management console",
                               "mode": data.get("mode", "NotSet"),
                               "friendlyMode": str(data.get("mode", "NotSet"))})
            return web.Response(status=200)
        if method == "PUT" and parts == ["ownership", "set-mode"]:
            try:
                mode = json.loads(body.decode("utf-8"))
            except ValueError:
                return self.error(400, "BadRequest", "Malformed mode")
            if not isinstance(mode, str):
                return self.error(400, "BadRequest", "Mode must be a JSON string")
            self.owner["mode"] = mode
            self.owner["friendlyMode"] = mode
            return web.Response(status=200)
        if method == "POST" and parts == ["ownership", "reset"]:
            self.owner = default_owner()
            return web.Response(status=200)
        return self.error(404, "NotFound", "No such ownership call")

    # ----- websocket ----------------------------------------------------

    async def events_ws(self, request):
        entry, _ = await self.record(request)
        rule = self.take_rule(request.method, entry["path"])
        if rule is not None and "status" in rule:
            return web.Response(status=int(rule["status"]), body=self.rule_body(rule))
        # Close frames are answered by hand, so that a test can make the fake ignore them.
        ws = web.WebSocketResponse(autoclose=False, autoping=True, compress=False, timeout=5.0)
        await ws.prepare(request)
        wid = next(self.ws_counter)
        self.websockets[wid] = (ws, request.transport)
        self.ws_log.append({"conn": wid, "event": "open"})
        try:
            while True:
                msg = await ws.receive()
                if msg.type == WSMsgType.TEXT:
                    self.ws_log.append({"conn": wid, "event": "text", "text": msg.data})
                    self.on_command(wid, msg.data)
                elif msg.type == WSMsgType.BINARY:
                    self.ws_log.append({"conn": wid, "event": "binary", "hex": msg.data.hex()})
                elif msg.type == WSMsgType.CLOSE:
                    self.ws_log.append({"conn": wid, "event": "close-received",
                                        "code": msg.data, "reason": msg.extra})
                    if self.config["ws_ignore_close"]:
                        # Keep the socket open and say nothing until the client gives up.
                        await asyncio.sleep(3600)
                    await ws.close()
                    break
                else:  # CLOSING, CLOSED, ERROR: the connection is gone
                    self.ws_log.append({"conn": wid, "event": str(msg.type.name).lower()})
                    break
        finally:
            self.websockets.pop(wid, None)
            self.subscribed.pop(wid, None)
            self.ws_log.append({"conn": wid, "event": "closed"})
        return ws

    def on_command(self, wid, text):
        try:
            cmd = json.loads(text)
            kind = cmd["cmdPayload"]["type"]
        except (ValueError, KeyError, TypeError):
            return
        if kind == "SubscribeAll":
            self.subscribed[wid] = cmd.get("authToken")
        elif kind == "UnsubscribeAll":
            self.subscribed.pop(wid, None)

    def targets(self, data):
        wid = data.get("conn")
        if wid is None:
            return list(self.websockets.items())
        return [(wid, self.websockets[wid])] if wid in self.websockets else []

    @staticmethod
    def raw_frame(opcode, payload, fin=True):
        head = bytes([(0x80 if fin else 0) | (opcode & 0x0F)])
        n = len(payload)
        if n < 126:
            head += bytes([n])
        elif n < 65536:
            head += bytes([126]) + struct.pack("!H", n)
        else:
            head += bytes([127]) + struct.pack("!Q", n)
        return head + payload

    # ----- control API --------------------------------------------------

    async def control(self, request):
        name = request.path[len(CONTROL_PREFIX):]
        data = {}
        if request.can_read_body:
            raw = await request.read()
            if raw:
                data = json.loads(raw.decode("utf-8"))
        if name == "requests":
            return web.json_response(self.requests)
        if name == "ws-log":
            return web.json_response(self.ws_log)
        if name == "state":
            return web.json_response({
                "sessions": self.sessions, "owner": self.owner, "config": self.config,
                "ws_open": sorted(self.websockets.keys()),
                "ws_subscribed": {str(k): v for k, v in self.subscribed.items()}})
        if name == "clear":
            self.requests = []
            self.ws_log = []
            return web.json_response({})
        if name == "reset":
            self.reset()
            return web.json_response({})
        if name == "config":
            unknown = set(data) - set(self.config)
            if unknown:
                return web.json_response({"error": "unknown keys %s" % sorted(unknown)}, status=400)
            self.config.update(data)
            return web.json_response(self.config)
        if name == "owner":
            self.owner.update(data)
            return web.json_response(self.owner)
        if name == "script":
            rules = data if isinstance(data, list) else [data]
            for rule in rules:
                rule.setdefault("count", 1)
                # Read now: a body of many megabytes, which would be slow to pass as JSON text,
                # is sent from memory like any other.
                if "body_file" in rule:
                    try:
                        with open(rule["body_file"], "rb") as f:
                            rule["body_file_bytes"] = f.read()
                    except OSError as e:
                        return web.json_response({"error": "body_file: %s" % e}, status=400)
            self.rules.extend(rules)
            return web.json_response({})
        if name == "drop-connections":
            current = request.transport
            dropped = 0
            for t in list(self.http_transports):
                if t is not current and not t.is_closing():
                    t.close()
                    dropped += 1
            self.http_transports = {t for t in self.http_transports if not t.is_closing()}
            return web.json_response({"dropped": dropped})
        if name == "ws/send":
            sent = 0
            for wid, (ws, transport) in self.targets(data):
                if "frames" in data:
                    for fr in data["frames"]:
                        payload = fr.get("data", "").encode("utf-8")
                        transport.write(self.raw_frame(int(fr.get("opcode", 1)), payload,
                                                       bool(fr.get("fin", True))))
                elif "ping" in data:
                    transport.write(self.raw_frame(0x9, data["ping"].encode("utf-8")))
                else:
                    await ws.send_str(data["text"])
                sent += 1
            return web.json_response({"sent": sent})
        if name == "ws/close":
            closed = 0
            for wid, (ws, transport) in self.targets(data):
                await ws.close(code=int(data.get("code", 1000)))
                closed += 1
            return web.json_response({"closed": closed})
        if name == "ws/drop":
            dropped = 0
            for wid, (ws, transport) in self.targets(data):
                transport.abort()
                dropped += 1
            return web.json_response({"dropped": dropped})
        return web.json_response({"error": "unknown control call " + name}, status=404)


async def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=10808)
    parser.add_argument("--secret-dir", default=None)
    parser.add_argument("--exit-on-stdin-eof", action="store_true",
                        help="stop when standard input closes (the test that started it is gone)")
    args = parser.parse_args()

    own_dir = args.secret_dir is None
    secret_dir = tempfile.mkdtemp(prefix="fake-backup-agent-") if own_dir else args.secret_dir
    agent = FakeAgent(secret_dir)
    app = web.Application(client_max_size=512 * 1024 * 1024)
    app.router.add_route("GET", "/events/ws", agent.events_ws)
    app.router.add_route("*", "/{tail:.*}", agent.handle)
    runner = web.AppRunner(app, access_log=None, handle_signals=False)
    await runner.setup()
    site = web.TCPSite(runner, args.host, args.port, reuse_address=True)
    await site.start()
    port = site._server.sockets[0].getsockname()[1]
    print("LISTENING %d" % port, flush=True)

    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set)
    if args.exit_on_stdin_eof:
        def on_stdin():
            if not os.read(0, 4096):
                loop.remove_reader(0)
                stop.set()
        loop.add_reader(0, on_stdin)
    await stop.wait()
    for ws, transport in list(agent.websockets.values()):
        transport.abort()
    await runner.cleanup()
    if own_dir:
        shutil.rmtree(secret_dir, ignore_errors=True)


if __name__ == "__main__":
    asyncio.run(main())
