#!/usr/bin/env python3
"""A plain TCP peer of q47host (tcp_server.q47script), one case per run.

  replies: the peer sets its own no-delay and sends 4-byte requests n; each
           answer, a message of n values (1, 2 or 20), must come whole in one
           receive, as its bytes leave together, with the bytes the message
           format gives; the median round trip is bounded loosely, far above
           what it takes and below the 40 ms a value waiting for the
           acknowledgement of the one before would add.
  flood:   ints 0, 1, 2 ... as fast as the peer can send them, until the
           host tells that five frames have run while they came (the frame
           rate meanwhile is a figure of build/bench/net/net_bench), then -1
           to end the flood: every one must arrive, in order, and a handler
           that reads until a read fails stops within its poll's share of
           16 KiB (4,096 ints), which leaves the script state to the frames
           between polls. A host whose frames wait for the flood's end takes
           all of a cap of 10,000,000 ints before it draws one, and fails.
  memory:  a 20 MiB string read and its connection destroyed leave the
           host's resident memory within a few megabytes of where it was.
  writememory: a 64 MiB string written in one message, which the peer
           drains, raises the host's peak resident memory by less than a
           quarter of the string: the write costs no copy of it.
  lowmemory: hosts whose address space is held to a little more than they
           use (10 to 50 MiB more, so that a string of 30 MiB finds too
           little at one place or another: its buffer in the connection, its
           text, the script's copy) are each sent a message of an int, that
           string and an int, then a short one: each message is read whole
           or, once the host runs short, not at all, the connection closing
           (never torn, never stuck).

Usage: tcp_peer.py <q47host> <case>."""
import array
import os
import resource
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))


def fail(message, output=''):
    print('FAIL: ' + message)
    if output:
        print(output)
    sys.exit(1)


def resident_kb(pid, field='VmRSS:'):
    with open('/proc/%d/status' % pid) as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1])
    return 0


def main():
    host, case = sys.argv[1], sys.argv[2]
    if case == 'lowmemory':
        for extra in (10, 20, 30, 40, 50):
            low_memory(host, extra << 20)
        return
    server = subprocess.Popen([host, 'tcp_server.q47script', case], cwd=here, stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=None, text=True)
    try:
        run(server, case)
    finally:
        if server.poll() is None:
            server.kill()
        server.wait()


def line_of(server):
    line = server.stdout.readline()
    if not line:
        fail('the host ended early')
    return line.strip()


def run(server, case):
    first = line_of(server)
    if not first.startswith('PORT '):
        fail('the host said %r' % first)
    peer = socket.create_connection(('127.0.0.1', int(first.split()[1])))
    peer.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    peer.settimeout(60)
    if case == 'replies':
        replies(peer)
        peer.close()
    elif case == 'flood':
        flood(server, peer)
    elif case == 'memory':
        memory(server, peer)
    elif case == 'writememory':
        write_memory(server, peer)
    # Read through the pipe's own buffer, which the lines above filled.
    rest = server.stdout.read()
    server.wait()
    if 'done' not in rest.split('\n'):
        fail('the host did not finish', rest)


def replies(peer):
    expected = {1: struct.pack('<i', 1), 2: struct.pack('<hi', 2, 2),
                20: struct.pack('<20i', *range(1, 21))}
    for n, reply in expected.items():
        times = []
        for trip in range(110):
            start = time.perf_counter()
            peer.sendall(struct.pack('<i', n))
            got = peer.recv(4096)
            if got != reply:
                fail('a reply of %d value(s) came as %r, not whole as %r' % (n, got, reply))
            if trip >= 10:
                times.append(time.perf_counter() - start)
        median = statistics.median(times) * 1000
        if median >= 20:
            fail('the median round trip of a reply of %d value(s) is %.1f ms' % (n, median))
        print('reply of %d value(s): whole every time, median round trip %.2f ms' % (n, median))


def flood(server, peer):
    if line_of(server) != 'FLOOD':
        fail('the host did not ask for the flood')
    # A small send buffer keeps the backlog the host must still read once
    # told to stop short: a sanitizer build reads it slowly.
    peer.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 64 << 10)
    framed = threading.Event()
    sent = [0]

    def send():
        piece = 8192
        while not framed.is_set() and sent[0] < 10000000:
            peer.sendall(array.array('i', range(sent[0], sent[0] + piece)).tobytes())
            sent[0] += piece
        peer.sendall(struct.pack('<i', -1))

    sender = threading.Thread(target=send, daemon=True)
    sender.start()
    line = line_of(server)
    framed.set()
    sender.join()
    lines = [line_of(server) for _ in range(2)] if line == 'FRAMES' else [line, line_of(server)]
    print('%d values sent\n%s' % (sent[0], '\n'.join(lines)))
    if line != 'FRAMES':
        fail('the flood held the frames back')
    if lines[0] != 'values %d, out of order 0' % sent[0]:
        fail('values lost or out of order')
    most = int(lines[1].rsplit(' ', 1)[1])
    if not 0 < most <= 4096:
        fail('one handler read %d values, more than a poll offers' % most)
    peer.close()


def memory(server, peer):
    before = resident_kb(server.pid)
    size = 20 << 20
    peer.sendall(struct.pack('<I', size) + b'q' * size)
    line = line_of(server)
    if line != 'MEASURE %d' % size:
        fail('the host said %r' % line)
    after = resident_kb(server.pid)
    print('resident memory %d kB before the string, %d kB once it and its connection are gone' % (before, after))
    if after - before > 8 * 1024:
        fail('the memory stayed with the host')
    server.stdin.write('\n')
    server.stdin.flush()
    peer.close()



def write_memory(server, peer):
    if line_of(server) != 'BUILT':
        fail('the host did not build the string')
    before = resident_kb(server.pid)
    # From here the peak counts from what the process holds now.
    with open('/proc/%d/clear_refs' % server.pid, 'w') as refs:
        refs.write('5')
    size = 64 << 20

    def drain():
        taken = 0
        while taken < size + 4:
            got = peer.recv(1 << 20)
            if not got:
                break
            taken += len(got)

    draining = threading.Thread(target=drain, daemon=True)
    draining.start()
    server.stdin.write('\n')
    server.stdin.flush()
    line = line_of(server)
    draining.join(60)
    peak = resident_kb(server.pid, 'VmHWM:')
    print('resident memory %d kB with the string built, at most %d kB while it was written' % (before, peak))
    if line != 'WROTE true':
        fail('the host said %r' % line)
    if peak - before > size // 4 // 1024:
        fail('the write cost a copy of the string')
    server.stdin.write('\n')
    server.stdin.flush()
    peer.close()


def low_memory(host, extra):
    # Its standard error goes to a file, shown if the case fails: a host that
    # ended with an error says which there.
    errors = tempfile.TemporaryFile(mode='w+')
    server = subprocess.Popen([host, 'tcp_server.q47script', 'lowmemory'], cwd=here, stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=errors, text=True)
    try:
        first = line_of(server)
        size = resident_kb(server.pid, 'VmSize:') * 1024 + extra
        resource.prlimit(server.pid, resource.RLIMIT_AS, (size, size))
        peer = socket.create_connection(('127.0.0.1', int(first.split()[1])))
        text = b'q' * (30 << 20)
        try:
            peer.sendall(struct.pack('<iI', 1, len(text)) + text + struct.pack('<iI', 2, 3) + struct.pack('<I', 2) +
                         b'ok' + struct.pack('<i', 4))
        except (BrokenPipeError, ConnectionResetError):
            pass
        peer.close()
        rest = server.stdout.read()
        server.wait()
    finally:
        if server.poll() is None:
            server.kill()
            server.wait()
    lines = rest.split('\n')
    if 'done' not in lines:
        errors.seek(0)
        fail('the host did not finish with %d MiB to spare (exit code %d)' % (extra >> 20, server.returncode),
             rest + errors.read())
    read = [line for line in lines if line.startswith('MESSAGE')]
    expected = ['MESSAGE 1 %d 2' % len(text), 'MESSAGE 3 2 4']
    print('%d MiB to spare: %s' % (extra >> 20, ', '.join(read) if read else 'the connection closed'))
    if read != expected[:len(read)]:
        fail('a message came torn with %d MiB to spare' % (extra >> 20), rest)


main()
