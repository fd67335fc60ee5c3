#!/usr/bin/env python3
"""An independent peer of the reliable-datagram protocol, written from the
wire format alone: a 17-byte little-endian header '<IIBHHI' (sequence, stream
id, flags 1 acknowledgement / 2 reliable / 8 last packet, capacity, data
length, CRC-32 of header with CRC 0 and data), then the data.

It checks what the system's packetiser sends, acknowledges it, and sends
messages out of order and duplicated that the system must take whole and
once. Usage: wire_peer.py <helper program>."""
import select
import socket
import struct
import subprocess
import sys
import time
import zlib

HEADER = struct.Struct('<IIBHHI')
ACK, RELIABLE, LAST = 1, 2, 8


def fail(message):
    print('FAIL: ' + message)
    sys.exit(1)


def build(sequence, stream, flags, data, capacity=64):
    header = HEADER.pack(sequence, stream, flags, capacity, len(data), 0)
    crc = zlib.crc32(header + data) & 0xFFFFFFFF
    return HEADER.pack(sequence, stream, flags, capacity, len(data), crc) + data


def parse(datagram):
    if len(datagram) < HEADER.size:
        fail('datagram shorter than a header: %r' % datagram)
    sequence, stream, flags, capacity, length, crc = HEADER.unpack(datagram[:HEADER.size])
    data = datagram[HEADER.size:]
    if len(data) != length:
        fail('data length %d but %d bytes' % (length, len(data)))
    if not 64 <= capacity <= 1500 or length > capacity - HEADER.size:
        fail('bad capacity %d for length %d' % (capacity, length))
    zeroed = HEADER.pack(sequence, stream, flags, capacity, length, 0)
    if zlib.crc32(zeroed + data) & 0xFFFFFFFF != crc:
        fail('bad CRC in %r' % datagram)
    return sequence, stream, flags, capacity, data


def acknowledgement(datagram):
    sequence, stream, flags, capacity, data = parse(datagram)
    return build(sequence, stream, flags | ACK, bytes(len(data)), capacity)


def string(text):
    return struct.pack('<I', len(text)) + text


def main():
    helper = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    line = helper.stdout.readline().split()
    if line[:1] != ['PORT']:
        fail('helper said %r' % line)
    helper_address = ('127.0.0.1', int(line[1]))
    peer = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    peer.bind(('127.0.0.1', 0))
    helper.stdin.write('PEER %d\n' % peer.getsockname()[1])
    helper.stdin.flush()
    if helper.stdout.readline().strip() != 'SENT':
        fail('the helper could not send')

    # 1. The system's message: take every packet, acknowledge only resends,
    # so that resending is seen too.
    packets = {}
    seen = set()
    stream_id = None
    deadline = time.time() + 20
    while time.time() < deadline:
        ready, _, _ = select.select([peer], [], [], 0.5)
        if not ready:
            if packets and max(packets) in packets and packets[max(packets)][2] & LAST \
                    and len(packets) == max(packets) and len(seen) == len(packets):
                break
            continue
        datagram, sender = peer.recvfrom(4096)
        sequence, stream, flags, capacity, data = parse(datagram)
        if sender != helper_address:
            fail('packet from %r' % (sender,))
        if capacity != 64 or not flags & RELIABLE or flags & ACK:
            fail('unexpected header %r' % ((sequence, stream, flags, capacity),))
        if stream_id is None:
            stream_id = stream
        if stream != stream_id:
            fail('two stream ids in one message')
        if sequence in packets:
            if packets[sequence][3] != data:
                fail('a resend differs from the packet')
            peer.sendto(acknowledgement(datagram), helper_address)
            seen.add(sequence)
        packets[sequence] = (sequence, stream, flags, data)
    count = max(packets)
    if sorted(packets) != list(range(1, count + 1)):
        fail('sequence numbers %r' % sorted(packets))
    if [bool(packets[s][2] & LAST) for s in sorted(packets)] != [False] * (count - 1) + [True]:
        fail('only the last packet carries flag 8')
    body = b''.join(packets[s][3] for s in sorted(packets))
    expected = (struct.pack('<i', 258) + string(b'hello wire') + struct.pack('<d', 1.5) + b'\x01'
                + struct.pack('<h', -2) + string(b'x' * 150))
    if body != expected:
        fail('body %r' % body)
    if any(len(packets[s][3]) != 47 for s in range(1, count)):
        fail('packets before the last are full')

    # 2. Messages to the system: out of order, duplicated, reliable.
    def message(index, text):
        return struct.pack('<i', index) + string(text)

    def split(data, size=47):
        return [data[i:i + size] for i in range(0, len(data), size)] or [b'']

    sent = {}
    first = split(message(1, b'A' * 100))
    stream_a = 0x10000001
    a = [build(i + 1, stream_a, RELIABLE | (LAST if i == len(first) - 1 else 0), part)
         for i, part in enumerate(first)]
    second = build(1, 0x10000002, RELIABLE | LAST, message(2, b'second'))
    third = split(message(3, b'third message'))
    c = [build(i + 1, 0x10000003, RELIABLE | (LAST if i == len(third) - 1 else 0), part)
         for i, part in enumerate(third)]
    order = [a[2], a[0], a[1], a[1], second, second] + list(reversed(c))
    for datagram in order:
        peer.sendto(datagram, helper_address)
        sent[acknowledgement(datagram)] = sent.get(acknowledgement(datagram), 0) + 1
    time.sleep(0.3)
    # A late resend of a finished message is acknowledged, not delivered again.
    peer.sendto(a[0], helper_address)
    sent[acknowledgement(a[0])] += 1

    acknowledged = {}
    deadline = time.time() + 5
    while sum(acknowledged.values()) < sum(sent.values()) and time.time() < deadline:
        ready, _, _ = select.select([peer], [], [], 0.5)
        if not ready:
            continue
        datagram, _ = peer.recvfrom(4096)
        sequence, stream, flags, capacity, data = parse(datagram)
        if flags & ACK:
            if data != bytes(len(data)):
                fail('an acknowledgement carries data')
            acknowledged[datagram] = acknowledged.get(datagram, 0) + 1
    if acknowledged != sent:
        fail('acknowledgements %d of %d, or not byte for byte' % (sum(acknowledged.values()), sum(sent.values())))

    helper.stdin.write('QUIT\n')
    helper.stdin.flush()
    output = helper.stdout.read().split('\n')
    helper.wait(timeout=20)
    messages = [line for line in output if line.startswith('MSG') or line == 'TORN']
    expected_messages = ['MSG 1 ' + 'A' * 100, 'MSG 2 second', 'MSG 3 third message']
    if sorted(messages) != expected_messages:
        fail('the system read %r' % messages)
    if 'PENDING 0' not in output:
        fail('packets left unacknowledged: %r' % output)
    print('wire peer: ok (%d packets read, %d acknowledgements checked)' % (count, sum(sent.values())))


main()
