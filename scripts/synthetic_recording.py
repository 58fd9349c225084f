#!/usr/bin/env python3
"""Makes examples/tahac-16s-zaznam-synteticky.csv: a SYNTHETIC recording of the long-haul tractor
(examples/tahac-16s.dat), not a measurement. Anyone can rebuild it:

    python3 scripts/synthetic_recording.py build/vorta-calc > examples/tahac-16s-zaznam-synteticky.csv

Speed-time profile (1 Hz, one hour), built here from segments rather than taken from a table:
start from rest, motorway cruise at 85 km/h over a rolling road (grade +-2 % as a sine of 3 km
wavelength), a slowdown to 60 km/h and back, and a stop at the end. Accelerations are limited to
0.4 m/s2 (and by the engine), decelerations to 0.6 m/s2.

Longitudinal model: tractive force F = m a + m g (f + grade) + 0.5 rho cd A v^2 with m = GP + GN
(loaded), f = 0.006, rho cd A = 1.2 x 0.6 x 10 m2; wheel torque F x RD; the gear is the highest
forward stage that keeps the engine at 1000 1/min or more (the lowest above 1800 1/min is left);
clutch torque = wheel torque / (overall ratio x 0.95) when pulling, x 0.95 when braking, limited to
MM while pulling and to -0.3 x MM (engine brake) while braking; the service brake takes the rest.
The stage labels and overall ratios are read from vorta-calc's JSON of the vehicle.
"""
import json
import math
import subprocess
import sys
import tempfile
import os

HERE = os.path.dirname(os.path.abspath(__file__))
VEHICLE = os.path.join(HERE, "..", "examples", "tahac-16s.dat")


def stages(calc):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "v.json")
        subprocess.run([calc, VEHICLE, "-c", "11", "--json", out], check=True)
        doc = json.load(open(out))["computations"][0]
    vehicle = doc["vehicle"]
    forward = [(s["label"], s["overall_ratio"]) for s in doc["runs"][0]["stages"] if s["overall_ratio"] > 0]
    return vehicle, [s for s in forward if "-" not in s[0]]  # no reverse stage


def profile():
    """Target speed [km/h] per second."""
    v = []
    v += [85.0] * 1500
    v += [60.0] * 300
    v += [85.0] * 1700
    v += [0.0] * 100
    return v


def main():
    calc = sys.argv[1] if len(sys.argv) > 1 else "build/vorta-calc"
    vehicle, gears = stages(calc)
    MM, RD = vehicle["MM"], vehicle["RD"]
    m = vehicle["GP"] + vehicle["GN"]
    g, f, air = 9.81, 0.006, 0.5 * 1.2 * 0.6 * 10.0
    gears.sort(key=lambda s: -s[1])  # slowest first
    print("# SYNTETICKY zaznam (ne mereni): tahac-16s, vytvoren scripts/synthetic_recording.py")
    print("time_s,torque_Nm,speed_rpm,gear,vehicle_speed_kmh")
    speed, x, gear = 0.0, 0.0, 0
    for t, target in enumerate(profile()):
        v = speed / 3.6
        grade = 0.02 * math.sin(2 * math.pi * x / 3000.0)
        wanted = (target - speed) / 3.6
        a = max(-0.6, min(0.4, wanted))
        # The gear: the highest keeping the engine at 1000 1/min or more.
        wheel_rpm = v / RD * 60 / (2 * math.pi)
        gear = 0
        for k, (label, ratio) in enumerate(gears):
            if wheel_rpm * ratio >= 1000 or k == 0:
                if wheel_rpm * ratio <= 1800 or k == 0:
                    gear = k
        label, ratio = gears[gear]
        force = m * a + m * g * (f + grade) + air * v * v
        torque = force * RD / ratio
        torque = torque / 0.95 if torque > 0 else torque * 0.95
        if torque > MM:  # the engine limits the acceleration
            torque = MM
            a = (MM * 0.95 * ratio / RD - m * g * (f + grade) - air * v * v) / m
        torque = max(torque, -0.3 * MM)
        rpm = max(wheel_rpm * ratio, 600.0)
        print(f"{t},{torque:.1f},{rpm:.1f},{label},{speed:.2f}")
        speed = max(0.0, speed + a * 3.6)
        x += v


if __name__ == "__main__":
    main()
