#!/usr/bin/env python3
"""Two q47host processes exchange reliable messages through a lossy UDP
proxy that drops, duplicates and reorders datagrams as a seeded generator
decides; every message must arrive once and intact.
Usage: two_hosts.py <q47host> [seed]  (the seed is printed on failure)."""
import os
import random
import select
import socket
import subprocess
import sys
import threading

COUNT = 30
here = os.path.dirname(os.path.abspath(__file__))


def free_port():
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    probe.bind(('127.0.0.1', 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def proxy(seed, toward_receiver, toward_sender, receiver_port, sender_port, stop):
    rng = random.Random(seed)
    held = []
    targets = {toward_receiver: ('127.0.0.1', receiver_port), toward_sender: ('127.0.0.1', sender_port)}
    # from the sender's side it goes out of the other socket, and back
    other = {toward_receiver: toward_sender, toward_sender: toward_receiver}
    while not stop.is_set():
        ready, _, _ = select.select([toward_receiver, toward_sender], [], [], 0.01)
        if not ready:
            for out, data in held:
                out.sendto(data, targets[out])
            held = []
        for incoming in ready:
            data, _ = incoming.recvfrom(4096)
            out = other[incoming]
            roll = rng.random()
            if roll < 0.2:
                continue
            if roll < 0.4:
                held.append((out, data))
                continue
            out.sendto(data, targets[out])
            if roll < 0.5:
                out.sendto(data, targets[out])
            for late_out, late in held:
                late_out.sendto(late, targets[late_out])
            held = []


def main():
    host = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else random.randrange(1 << 30)
    receiver_port, sender_port = free_port(), free_port()
    faces_sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    faces_sender.bind(('127.0.0.1', 0))
    faces_receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    faces_receiver.bind(('127.0.0.1', 0))
    stop = threading.Event()
    # what the sender sends to faces_sender leaves through faces_receiver,
    # and the receiver's acknowledgements go back the other way
    thread = threading.Thread(target=proxy, args=(seed, faces_receiver, faces_sender, receiver_port,
                                                   sender_port, stop))
    thread.start()
    try:
        receiver = subprocess.Popen([host, 'lossy_receiver.q47script', '%d %d' % (receiver_port, COUNT)],
                                    cwd=here, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        sender = subprocess.Popen([host, 'lossy_sender.q47script',
                                   '%d %d %d' % (sender_port, faces_sender.getsockname()[1], COUNT)],
                                  cwd=here, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            output, _ = receiver.communicate(timeout=90)
        finally:
            sender.kill()
            sender.wait()
    finally:
        stop.set()
        thread.join()
    lines = output.split('\n')
    got = sorted(line for line in lines if line.startswith('got'))
    expected = sorted('got %d ok' % i for i in range(1, COUNT + 1))
    if got != expected or 'done' not in lines:
        print('FAIL with seed %d (rerun: two_hosts.py <q47host> %d)' % (seed, seed))
        print(output)
        sys.exit(1)
    print('two hosts: %d messages once and whole through the lossy proxy (seed %d)' % (COUNT, seed))


main()
