#!/usr/bin/env python3
"""A TLS front for the loopback HTTP server, for wire tests of https.

SChannel under Wine cannot take the server's side of a handshake, so the
host's Python does: it answers TLS on a loopback port with the given
certificate and relays every connection, decrypted, to the plain server.

    tls_front.py --cert C --key K --backend PORT --control PORT

It first connects to the control port and writes "port <n>" once it listens
(or "error <text>"). It ends when the control connection closes, so the test
that started it takes it along when it ends, however it ends.
"""
import argparse
import socket
import ssl
import sys
import threading


def pump(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    for s in (source, sink):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def relay(context, client, backend):
    try:
        secure = context.wrap_socket(client, server_side=True)
    except (ssl.SSLError, OSError) as e:
        # A client that refuses the certificate ends here.
        print(f"tls_front: handshake failed: {e}", file=sys.stderr, flush=True)
        client.close()
        return
    try:
        plain = socket.create_connection(("127.0.0.1", backend))
    except OSError:
        secure.close()
        return
    threading.Thread(target=pump, args=(plain, secure), daemon=True).start()
    pump(secure, plain)


def serve(listener, context, backend):
    while True:
        client, _ = listener.accept()
        threading.Thread(target=relay, args=(context, client, backend), daemon=True).start()


def listeners():
    first = socket.socket(socket.AF_INET)
    first.bind(("127.0.0.1", 0))
    port = first.getsockname()[1]
    found = [first]
    # "localhost" may name ::1 first: answer there on the same port too.
    try:
        second = socket.socket(socket.AF_INET6)
        second.bind(("::1", port))
        found.append(second)
    except OSError:
        pass
    for s in found:
        s.listen(64)
    return port, found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--backend", type=int, required=True)
    parser.add_argument("--control", type=int, required=True)
    args = parser.parse_args()
    control = socket.create_connection(("127.0.0.1", args.control))
    try:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        port, sockets = listeners()
    except (OSError, ssl.SSLError) as e:
        control.sendall(f"error {e}\n".encode())
        return 1
    for s in sockets:
        threading.Thread(target=serve, args=(s, context, args.backend), daemon=True).start()
    control.sendall(f"port {port}\n".encode())
    try:
        while control.recv(1024):
            pass
    except OSError:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
