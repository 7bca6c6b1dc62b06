#!/usr/bin/python3
"""Opens report.html pages in headless Chromium (tests/cli/browser.py) and
prints, per page, its size and the median times from the start of navigation
until the table is ready (data read, filters and the rows in sight drawn:
performance.now() at the end of the page's start-up) and until the chart and
the first job in 3D are drawn; the processor time all of Chromium's
processes spent until each (user + system, from /proc: on a shared machine
wall time stretches with the load, this much less) and the renderer's
main-thread busy time (DevTools' TaskDuration, which counts waiting on the
software GPU too); then the time to scroll the table to its end (drawing the
rows that come into sight, and the layout) and to sort it by title.

    report_bench.py REPS PAGE...
"""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "cli"))
from browser import Browser  # noqa: E402

def cpu_seconds(root):
    """User + system time of `root` and all its descendants, in seconds."""
    parent, times = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        parent[int(entry)] = int(fields[1])
        times[int(entry)] = int(fields[11]) + int(fields[12])
    total = 0
    for pid, ticks in times.items():
        p = pid
        while p in parent and p != root and p > 1:
            p = parent[p]
        if p == root:
            total += ticks
    return total / os.sysconf("SC_CLK_TCK")


TABLE = "document.documentElement.dataset.ready === 'yes'"
READY = "document.documentElement.dataset.ready === 'yes' && document.documentElement.dataset.view === 'yes'"


def main():
    reps = int(sys.argv[1])
    for page in sys.argv[2:]:
        inside, view, busy, table_cpu, view_cpu, scroll, sort = [], [], [], [], [], [], []
        rows = 0
        for _ in range(reps):
            browser = Browser()
            try:
                browser.call("Performance.enable", session=True)
                before = cpu_seconds(browser.process.pid)
                browser.open(page, TABLE, timeout=300)
                table_cpu.append(cpu_seconds(browser.process.pid) - before)
                browser.open_wait(READY, timeout=300)
                view_cpu.append(cpu_seconds(browser.process.pid) - before)
                inside.append(browser.evaluate("window.adductprepReport.readyAt") / 1000)
                view.append(browser.evaluate("window.adductprepReport.viewAt") / 1000)
                metrics = browser.call("Performance.getMetrics", session=True)["metrics"]
                busy.append(next(m["value"] for m in metrics if m["name"] == "TaskDuration"))
                rows = browser.evaluate("window.adductprepReport.data.rows.length")
                scroll.append(browser.evaluate("""(() => {
                  const box = document.getElementById('table-box'), t = performance.now();
                  box.scrollTop = box.scrollHeight;
                  window.adductprepReport.redraw();
                  document.body.getBoundingClientRect();
                  return (performance.now() - t) / 1000; })()"""))
                sort.append(browser.evaluate("""(() => { const t = performance.now();
                  Array.from(document.querySelectorAll('#head th')).find(th => th.textContent === 'title').click();
                  return (performance.now() - t) / 1000; })()"""))
                problems = browser.problems()
                if problems:
                    print("  console: %s" % problems[:3])
            finally:
                browser.close()
        size = os.path.getsize(page)
        m = statistics.median
        print("%s: %d rows, %.2f MB; wall: table ready %.2f s, first 3D view %.2f s; processor time of all Chromium"
              " processes: %.2f s to the table, %.2f s to the 3D view (renderer main thread busy %.2f s);"
              " scroll to the end %.3f s, sort by title %.3f s (medians of %d)"
              % (page, rows, size / 1e6, m(inside), m(view), m(table_cpu), m(view_cpu), m(busy),
                 m(scroll), m(sort), reps))


if __name__ == "__main__":
    main()
