#!/usr/bin/python3
"""Dissects the frames of a pcap file with scapy and prints every field it reads.

Output: one line per field, "<frame index>\t<Layer>.<field>\t<value>", with integers in
decimal, byte strings in hex and everything else as text. For every IP, ICMP and UDP
layer the checksum scapy computes itself (checksum field deleted, frame rebuilt) follows
as "<Layer>.chksum_recomputed". Test-frame payloads (starting with the tag "*Corv*") are
read once more by the layout's own rules, written here independently, as "TestFrame.*".

Exit code 77 when scapy is missing, so the calling test can skip.
"""
import struct
import sys

try:
    from scapy.layers import netbios  # noqa: F401  (binds the NBNS layers to port 137)
    from scapy.layers.dns import DNS  # noqa: F401
    from scapy.layers.inet import ICMP, IP, UDP
    from scapy.layers.l2 import ARP, Ether  # noqa: F401
    from scapy.packet import Packet, Raw
    from scapy.utils import rdpcap
except ImportError as error:
    print(f"scapy is not available: {error}", file=sys.stderr)
    sys.exit(77)

TAG = b"*Corv*"


def text(value):
    if isinstance(value, (bytes, bytearray)):
        return value.hex()
    if isinstance(value, bool):
        return str(int(value))
    if isinstance(value, int):
        return str(value)
    try:
        return str(int(value))  # flag values and enums
    except (TypeError, ValueError):
        return str(value)


def fields(index, prefix, layer, out):
    for f in layer.fields_desc:
        value = layer.getfieldval(f.name)
        if isinstance(value, Packet):
            # Records chained as payloads (the DNS question of this scapy version).
            sub, n = value, 0
            while sub:
                fields(index, f"{prefix}.{f.name}[{n}]", sub, out)
                sub, n = sub.payload, n + 1
        elif isinstance(value, list) and value and isinstance(value[0], Packet):
            for n, sub in enumerate(value):
                fields(index, f"{prefix}.{f.name}[{n}]", sub, out)
        elif isinstance(value, bytes) and f.name != "load" and all(0x20 <= b < 0x7F for b in value):
            out.append((index, f"{prefix}.{f.name}", value.decode("ascii")))  # names
        else:
            out.append((index, f"{prefix}.{f.name}", text(value)))


def test_frame_fields(index, data, out):
    """The test data as the layout defines it; offsets relative to the tag."""
    def put(name, offset, size, fmt=None, raw=False):
        if len(data) >= offset + size:
            chunk = data[offset:offset + size]
            if fmt:
                value = str(struct.unpack(fmt, chunk)[0])
            elif raw:
                value = chunk.hex()
            else:
                value = chunk.decode("latin-1")
            out.append((index, f"TestFrame.{name}", value))

    put("tag", 0, 6)
    put("command", 6, 7)
    put("number", 13, 4, "<I")
    put("length", 17, 2, "<H")
    put("zeros", 19, 35, raw=True)  # offsets 33..67 of the raw layout
    put("originator", 54, 6, raw=True)
    put("time_marker", 60, 5)
    put("send_time", 65, 4, "<I")
    put("bytes_marker", 69, 5)
    if len(data) > 74:
        out.append((index, "TestFrame.fill", data[74:].hex()))


def main(path):
    out = []
    for index, frame in enumerate(rdpcap(path)):
        raw = bytes(frame)
        out.append((index, "frame.length", str(len(raw))))
        layer = frame
        while layer:
            fields(index, type(layer).__name__, layer, out)
            if isinstance(layer, Raw) and layer.load.startswith(TAG):
                test_frame_fields(index, layer.load, out)
            layer = layer.payload
        rebuilt = frame.copy()
        for cls in (IP, ICMP, UDP):
            if cls in rebuilt:
                del rebuilt[cls].chksum
        rebuilt = Ether(bytes(rebuilt))
        for cls in (IP, ICMP, UDP):
            if cls in rebuilt:
                out.append((index, f"{cls.__name__}.chksum_recomputed", text(rebuilt[cls].chksum)))
    for index, name, value in out:
        print(f"{index}\t{name}\t{value}")


if __name__ == "__main__":
    main(sys.argv[1])
