#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into corpus/<target>/seed-*.

Each input starts with the target's set-up bytes (see the comment at the top of each
*_fuzz.cpp). Inputs found by fuzzing are kept beside the seeds under their own names; this
script only rewrites seed-* files.
"""
import math
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


def digits(text):
    codes = {"*": 10, "#": 11, "A": 12, "B": 13, "C": 14, "D": 15}
    return bytes(int(c) if c.isdigit() else codes[c] for c in text)


def type0(call_type=2, number="13800138000", name=b"Alice", path=b"", valid=1, mark=0,
          label=False):
    r = bytearray(128)
    r[0:5] = bytes([valid, call_type, 1, mark, 0])
    r[5:10] = bytes([15, 1, 2, 3, 4])
    num = number.encode() if label else digits(number)
    r[10] = len(num)
    r[11:11 + len(num)] = num
    r[41] = len(name)
    r[42:42 + len(name)] = name
    r[77:83] = bytes([0, 1, 5, 0, 1, 4])
    r[83:83 + len(path)] = path
    return bytes(r)


def type1(call_type=4, number=b"5551234", path=b"", remark=b"", valid=1, mark=0):
    r = bytearray(256)
    r[0:5] = bytes([valid, call_type, 1, mark, 0])
    r[10:15] = bytes([15, 1, 2, 3, 4])
    r[15] = len(number)
    r[16:16 + len(number)] = number
    r[82:88] = bytes([0, 0, 30, 0, 0, 29])
    r[88:88 + len(path)] = path
    r[152:152 + len(remark)] = remark
    return bytes(r)


def backup_record(valid=1, number="13800138000", path="G:\\201501\\20150102030405-I-1.wav"):
    r = bytearray(1076)
    r[4] = valid
    struct.pack_into("<iiii", r, 132, valid, 2, 1, 0)
    struct.pack_into("<8H", r, 148, 2015, 1, 0, 2, 3, 4, 5, 0)
    r[164:164 + 2 * len(number)] = number.encode("utf-16-le")
    r[292:302] = "Alice".encode("utf-16-le")
    struct.pack_into("<ii", r, 420, 65, 64)
    r[428:428 + 2 * len(path)] = path.encode("utf-16-le")
    r[556:556 + 2 * len(path)] = path.encode("utf-16-le")
    return bytes(r)


def card_records():
    path0 = b"201501\\20150102030405-I-13800138000.wav"
    write("card_record", "type0-incoming", b"\x00" + type0(path=path0) + b"torn")
    write("card_record", "type0-note-label-contacts",
          b"\x08" + type0(call_type=5, number="MEMO", name=b"", label=True, mark=1,
                          path=b"201501\\20150102030405-NOTE-MEMO.wav"))
    write("card_record", "type0-no-recording-name",
          b"\x22" + type0(call_type=3, name=b"", path=b"201501\\") +
          type0(valid=0, path=path0))
    write("card_record", "type1-remark-gbk",
          b"\x09" + type1(path=b"RECORD\\201501\\20150102030405-O-5551234.xtr",
                          remark="你好 remark".encode("gbk")))
    write("card_record", "type1-climbing-path",
          b"\x31" + type1(call_type=7, path=b"RECORD\\..\\..\\..\\etc\\20150102030405-TRIG-1.xtr") +
          type1(call_type=8, number=b"", path=b"RECORD\\201501\\\xc4\xe3\xba\xc3-I-1.xtr"))
    # Paths the guard must keep on the card or in the store: a link leading out of each, a climb
    # to the scratch folder, a sibling sharing the card's name, and files that are found.
    write("card_record", "type1-guarded-paths",
          b"\x01" + b"".join(type1(path=p) for p in [
              b"out\\secret.wav",
              b"..\\outside\\secret.wav",
              b"..\\cardroom\\secret.wav",
              b"VeskDeviceBackup\\out\\secret.wav",
              b"VeskDeviceBackup\\201501\\20150102\\20150102030405-I-1.wav",
              b"RECORD\\201501\\20150102030405-O-5551234.xtr"]))


def call_logs():
    path0 = b"201501\\20150102030405-I-13800138000.wav"
    write("call_log", "card-type0",
          b"\x04" + type0(path=path0) + type0(valid=0) + type0(call_type=4, mark=1, path=path0) +
          b"torn")
    write("call_log", "card-type1",
          b"\x05" + type1(path=b"RECORD\\201501\\20150102030405-O-5551234.xtr") +
          type1(call_type=9, remark=b"memo"))
    write("call_log", "card-none-valid", b"\x00" + type0(valid=0) + type0(valid=2))
    write("call_log", "backup-type0",
          b"\x06" + backup_record() + backup_record(valid=0) + b"torn")
    write("call_log", "backup-type1-long-texts",
          b"\x07" + backup_record(number="1" * 60, path="G:\\" + "x" * 200))


def gsm_frames(count, rng):
    out = bytearray()
    for _ in range(count):
        frame = bytearray(rng.getrandbits(8) for _ in range(33))
        frame[0] = 0xD0 | (frame[0] & 0x0F)
        out += frame
    return bytes(out)


def sine(count, encode):
    return bytes(encode(int(8000 * math.sin(i * 2 * math.pi * 440 / 8000))) for i in range(count))


def mulaw(sample):
    sign = 0x80 if sample < 0 else 0
    magnitude = min(abs(sample), 32635) + 132
    exponent = max(0, magnitude.bit_length() - 8)
    mantissa = (magnitude >> (exponent + 3)) & 0x0F
    return ~(sign | exponent << 4 | mantissa) & 0xFF


def xtr(tag, audio, text=b"", header_length=1440):
    header = bytearray(1440)
    struct.pack_into("<4sii", header, 0, b"XTR\x00", header_length, tag)
    header[144:144 + len(text)] = text
    # A shorter header length puts the audio right after it.
    return bytes(header[:min(max(header_length, 12), 1440)]) + audio


def recordings():
    rng = random.Random(1)
    marked = (b"Call with the bank\r\nBookmark at:  00:00:01\r\n"
              b"<bookmark> <bstart>00:00:01</bstart><bend>00:00:02</bend> <bookmark>")
    # set-up, note buffer size, waveform width and height, then the file
    write("recording", "xtr-gsm-export",
          b"\x11\x40\x40\x20" + xtr(49, gsm_frames(52, rng), marked))
    write("recording", "xtr-gsm-short-header-two-threads",
          b"\x03\x10\x10\x10" + xtr(49, gsm_frames(201, rng), header_length=12))
    write("recording", "xtr-mulaw-export",
          b"\x15\x40\x80\x40" + xtr(7, sine(1201, mulaw), b" " * 20 + b"\r\nnote\x00"))
    write("recording", "xtr-ima-export",
          b"\x19\x08\x20\x20" +
          xtr(17, bytes(rng.getrandbits(8) for _ in range(700)), b"Bookmark at:  12\r\n"))
    write("recording", "xtr-alaw", b"\x0d\x40\x20\x20" + xtr(6, sine(900, lambda s: s & 0xFF)))
    wav = bytearray(60)
    wav[0:4] = b"RIFF"
    write("recording", "recorder-wav",
          b"\x00\x40\x40\x40" + bytes(wav) + bytes(rng.getrandbits(8) for _ in range(4400)))


def names():
    seeds = {
        "incoming": (0x00, "20150102030405-I-13800138000.wav"),
        "note-type1": (0x09, "20110810093015-NOTE-memo1.xtr"),
        "trig-empty-number": (0x10, "20150102030405-TRIG-.wav"),
        "month-13": (0x01, "20151302030405-O-123.wav"),
        "signs-and-blanks": (0x00, "2015+1 5-0+0 0-I-123.wav"),
        "chinese-number": (0x00, "20150102030405-I-张三.wav"),
        "separator": (0x01, "201501\\20150102030405-I-1.wav"),
        "long-number": (0xF8, "20150102030405-O-" + "1234567890" * 3 + ".xtr"),
    }
    for name, (setup, text) in seeds.items():
        write("recording_name", name, bytes([setup]) + text.encode())


def profiles():
    setting = ("[Setting]\r\nLanguage=English\r\nCodePage=\r\n; a comment\r\n"
               "BackupPath = \"D:\\Backup\\\" \r\n\r\n[Other]\r\nA = 'quoted'\r\n")

    def profile(choice, value, text):
        return bytes([choice, len(value)]) + value + text

    write("private_profile", "rewrite-crlf", profile(0x04, b"Arabic", setting.encode()))
    write("private_profile", "add-key-utf8-bom",
          profile(0x01, "中文 value".encode(), b"\xef\xbb\xbf[Setting]\nA=1\n\n[setting]\nB=2\n"))
    write("private_profile", "new-section-utf16",
          profile(0x02, b"v", b"\xff\xfe" + "[S]\r\nk=v\r\nx=\u4e2d\r\n".encode("utf-16-le")))
    write("private_profile", "no-final-newline",
          profile(0x08, b"7", b"top=1\n[A]\nk = 1\n[B\nk=2\n[a]\nk=3"))
    write("private_profile", "empty-file", profile(0x02, b"x", b""))
    write("private_profile", "long-values",
          profile(0x00, b"short", ("[S]\nwide=" + "\u00e9" * 600 + "\nlong=" + "x" * 1100 +
                                   "\n").encode()))


def contact(in_use=1, name=b"Anna", numbers=(b"0123456789", b"", b""), kind=0):
    r = bytearray(155)
    r[0] = in_use
    for i, number in enumerate(numbers):
        r[1 + 30 * i:1 + 30 * i + len(number)] = number
    r[91:91 + len(name)] = name
    r[126] = kind
    return bytes(r)


def phone_books():
    two = contact() + contact(in_use=0, name=b"Bert", kind=1)
    write("phone_book", "append-after-deleted", b"\x00\x00" + two)
    write("phone_book", "edit-second", b"\x01\x01" + two + contact(name=b"Carl", kind=2))
    write("phone_book", "delete-beyond-end", b"\x02\x09" + two)
    write("phone_book", "part-record", b"\x00\x00" + two + b"\x01" * 45)
    write("phone_book", "empty", b"\x00\x00")


if __name__ == "__main__":
    card_records()
    call_logs()
    recordings()
    names()
    profiles()
    phone_books()
