#!/usr/bin/env python3
"""A stand-in for Anki's add-on AnkiConnect on 127.0.0.1: its JSON protocol,
version 6, for the action addNote, as its documentation describes it. Notes
are kept in memory; the duplicate check compares a note's first field with
those of the notes in the same deck.

Used by export_test.py: start() serves on a free port in a thread of the
test's own process.
"""
import http.server
import json
import threading

DECKS = {"Default", "English"}
NOTETYPES = {"Basic": ["Front", "Back"], "Study card": ["Word", "Rendering", "Sentence", "Source"]}


class Collection:
    def __init__(self):
        self.notes = []  # the notes added, as the requests gave them
        self.requests = []  # every request's parsed body
        self.lock = threading.Lock()

    def add_note(self, note):
        if note.get("deckName") not in DECKS:
            raise ValueError("deck was not found: %s" % note.get("deckName"))
        fields = NOTETYPES.get(note.get("modelName"))
        if fields is None:
            raise ValueError("model was not found: %s" % note.get("modelName"))
        given = note.get("fields", {})
        if set(given) - set(fields):
            raise ValueError("unknown fields: %s" % sorted(set(given) - set(fields)))
        first = given.get(fields[0], "")
        if not first.strip():
            raise ValueError("cannot create note because it is empty")
        allow = note.get("options", {}).get("allowDuplicate", False)
        if not allow and any(n["deckName"] == note["deckName"] and
                             n["fields"].get(fields[0]) == first for n in self.notes):
            raise ValueError("cannot create note because it is a duplicate")
        self.notes.append(note)
        return 1496198395707 + len(self.notes)

    def answer(self, request):
        if request.get("version") != 6:
            return {"result": None, "error": "unsupported version"}
        if request.get("action") != "addNote":
            return {"result": None, "error": "unsupported action"}
        try:
            with self.lock:
                return {"result": self.add_note(request["params"]["note"]), "error": None}
        except (ValueError, KeyError, TypeError) as e:
            return {"result": None, "error": str(e)}


def start(collection):
    """Serves collection on a free port of 127.0.0.1; returns the server."""

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_POST(self):
            if self.path != "/" or self.headers.get("Content-Type") != "application/json":
                self.send_error(404)
                return
            body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            request = json.loads(body.decode("utf-8"))
            collection.requests.append(request)
            reply = json.dumps(collection.answer(request)).encode("utf-8")
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server
