#!/usr/bin/env python3
"""Writes the alarm sound the program ships: resources/ALARM.WAV.

0.6 s of two alternating tones (880 Hz and 660 Hz, 0.15 s each), 16-bit mono PCM at
16 kHz, with a short fade at every tone change so that the speaker does not click.
The output is the same on every run, so the committed file can be checked against it.

    scripts/make-alarm-sound.py [OUTPUT]
"""
import math
import os
import struct
import sys
import wave

RATE = 16000
TONES = (880.0, 660.0, 880.0, 660.0)
TONE_SECONDS = 0.15
FADE_SECONDS = 0.005
AMPLITUDE = 0.5


def samples():
    per_tone = int(RATE * TONE_SECONDS)
    fade = int(RATE * FADE_SECONDS)
    for freq in TONES:
        for i in range(per_tone):
            gain = min(1.0, i / fade, (per_tone - 1 - i) / fade)
            value = AMPLITUDE * gain * math.sin(2 * math.pi * freq * i / RATE)
            yield int(round(value * 32767))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "ALARM.WAV")
    data = b"".join(struct.pack("<h", s) for s in samples())
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


if __name__ == "__main__":
    main()
