"""Reading and writing scene bundle files (docs/scene-bundle-format.md, version 1)."""
import json
import struct

MAGIC = b"SWBUNDLE"
VERSION = 1


def write_bundle(path, header, blobs):
    header_bytes = json.dumps(header, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
    table_len = 16 * len(blobs)
    offset = 20 + table_len + len(header_bytes)
    table = b""
    for b in blobs:
        table += struct.pack("<QQ", offset, len(b))
        offset += len(b)
    with open(path, "wb") as f:
        f.write(MAGIC + struct.pack("<III", VERSION, len(header_bytes), len(blobs)))
        f.write(table)
        f.write(header_bytes)
        for b in blobs:
            f.write(b)


class BundleError(Exception):
    pass


def read_bundle(path):
    """Returns (header dict, list of blob bytes); raises BundleError with the problem."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 20 or data[:8] != MAGIC:
        raise BundleError("not a scene bundle (bad magic)")
    version, hlen, count = struct.unpack_from("<III", data, 8)
    if version != VERSION:
        raise BundleError("unsupported version %d" % version)
    hstart = 20 + 16 * count
    if hstart + hlen > len(data):
        raise BundleError("header runs past the end of the file")
    blobs = []
    for i in range(count):
        off, ln = struct.unpack_from("<QQ", data, 20 + 16 * i)
        if off < hstart + hlen or off + ln > len(data):
            raise BundleError("blob %d lies outside the data area" % i)
        blobs.append(data[off:off + ln])
    try:
        header = json.loads(data[hstart:hstart + hlen].decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as e:
        raise BundleError("header is not JSON: %s" % e)
    return header, blobs
