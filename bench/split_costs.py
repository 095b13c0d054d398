#!/usr/bin/python3
"""Times what splitting a long deck across two offices weighs: one load of DECK in a running
office (the second office's cost) and the drawing of one of its slides (TIFF at 96 dots per
inch, as the program has the office draw them), each the median of RUNS runs. The ratio, a
load in slides, is what the pool's split rule weighs (kLoadInSlides and
kLoadInSlidesPerHundred in office_tunables.h). A separate office
with a throwaway profile does the work; none of the program's code takes part.

usage: split_costs.py DECK [RUNS]
"""
import os
import shutil
import statistics
import sys
import tempfile
import time

import uno
from bare_office import connect, end_office, start_office
from office_pages import draw_page, prop


def main():
    if len(sys.argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    deck = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 5
    work = tempfile.mkdtemp(prefix="slidevane-split-costs-")
    pipe = "slidevane_split_costs_%d" % os.getpid()
    office = start_office(work + "/profile", pipe)
    desktop = None
    try:
        ctx = connect(office, pipe)
        smgr = ctx.ServiceManager
        desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        url = uno.systemPathToFileUrl(deck)
        loads, slides = [], []
        for run in range(runs + 1):
            start = time.perf_counter()
            doc = desktop.loadComponentFromURL(
                url, "_blank", 0, (prop("Hidden", True), prop("ReadOnly", True)))
            pages = doc.DrawPages
            count = pages.Count
            loaded = time.perf_counter()
            for i in range(count):
                draw_page(smgr, ctx, pages.getByIndex(i), os.path.join(work, "s.tif"),
                          "image/tiff")
            drawn = time.perf_counter()
            doc.close(True)
            if run > 0:  # the first run warms the office up
                loads.append(loaded - start)
                slides.append((drawn - loaded) / count)
        load, slide = statistics.median(loads), statistics.median(slides)
        print("%s: %d slides; load %.3f s, slide %.4f s, a load is %.1f slides"
              % (os.path.basename(deck), count, load, slide, load / slide))
    finally:
        if desktop is not None:
            end_office(office, desktop)
        else:
            office.kill()
            office.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
