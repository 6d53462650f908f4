#!/usr/bin/python3
"""humidgas serve in a real browser: Debian's headless Chromium driven by
Selenium loads the page, enters a state, compares what it shows with the
API, clicks the chart, builds a two-step process (heat, then saturate). The server runs on a free
loopback port and is stopped with SIGTERM (SIGINT for a second one); both
must end with status 0.

Then a day's work: units switched with the form converted, one click per
step with its unit in its label, flows, errors in the form's words, labels
as words, no number wrapped and no sideways scroll at 375 px, and the state
and process kept in the address (reloaded, back button, exports, copy); a
state from two properties at an altitude, a condenser to a recovery drawn
along saturation, and a steam humidifier. And the next day: links with a
flow in any unit, states at several pressures, 26 states, a failing step;
units switched with a process; a solvent's humidifier; a saturated wet bulb.

usage: serve_browser_test.py HUMIDGAS [--screenshot FILE] [--narrow-screenshot FILE]
Exit status 77 (skipped) when Chromium, its driver or Selenium is missing.
"""
import json
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

SKIP = 77
CHROMIUM = "/usr/bin/chromium"
DRIVER = "/usr/bin/chromedriver"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def start_server(program):
    server = subprocess.Popen([program, "serve", "--port", "0"], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
    deadline = time.monotonic() + 15
    line = ""
    while time.monotonic() < deadline and not line:
        line = server.stdout.readline()
    prefix = "humidgas: serving on "
    if not line.startswith(prefix):
        server.kill()
        fail("the server said %r, not where it listens" % line)
    url = line[len(prefix):].split()[0]
    if not url.startswith("http://127.0.0.1:"):
        fail("not on the loopback address by default: " + url)
    return server, url


def stop_server(server, sig):
    server.send_signal(sig)
    try:
        status = server.wait(timeout=15)
    except subprocess.TimeoutExpired:
        server.kill()
        fail("the server did not stop on signal %d" % sig)
    if status != 0:
        fail("the server ended with status %d on signal %d: %s" % (status, sig,
                                                                   server.stderr.read()))


def drawn(driver):
    """Returns once the page has drawn a frame since the call."""
    driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "requestAnimationFrame(() => requestAnimationFrame(() => done()));")


def resize(driver, width, height):
    """The window at width x height, the page laid out again and drawn at it."""
    driver.set_window_size(width, height)
    drawn(driver)


def get_json(url, path, params):
    with urllib.request.urlopen(url.rstrip("/") + path + "?" + urllib.parse.urlencode(params),
                                timeout=15) as r:
        return json.load(r)


def close(a, b, rel=2e-5):
    return abs(a - b) <= rel * max(abs(a), abs(b), 1e-12)


def day_at_work(driver, wait, url, after, enter, shown_rows, step):
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select

    def ready_count():
        return int(driver.find_element(By.TAG_NAME, "body").get_attribute("data-ready") or 0)

    def load(address):
        driver.get(address)
        wait.until(lambda d: ready_count() >= 1)

    def value_of(field):
        return driver.find_element(By.ID, field).get_attribute("value")

    def error_text():
        e = driver.find_element(By.ID, "error")
        return e.text if e.is_displayed() else ""

    def step_texts():
        return [li.text for li in driver.find_elements(By.CSS_SELECTOR, "#steps li")]

    def chart_points():
        return len(driver.find_elements(By.CSS_SELECTOR, "#chart circle.state-point"))

    def select(field, value):
        after(lambda: Select(driver.find_element(By.ID, field)).select_by_value(value))

    # Units: the form is converted, so the state stays the same.
    load(url)
    si = get_json(url, "/api/state", {"t": "20", "p": "1.01325", "rh": "50"})
    select("units", "ip")
    if (value_of("t"), value_of("p"), value_of("value")) != ("68", "14.6959", "50"):
        fail("20 °C, 1.01325 bar, 50 %% became %s, %s, %s in IP" %
             (value_of("t"), value_of("p"), value_of("value")))
    x_ip = float(shown_rows()["absolute_humidity_gr_per_lb"])
    if not close(x_ip, si["state"]["absolute_humidity_g_per_kg"] * 7):
        fail("switching to IP computed another state: %g gr/lb" % x_ip)
    select("units", "si")
    if (value_of("t"), value_of("p")) != ("20", "1.01325"):
        fail("back in SI the form holds %s, %s" % (value_of("t"), value_of("p")))
    if shown_rows()["absolute_humidity_g_per_kg"] != "%s" % shown_rows()[
            "absolute_humidity_g_per_kg"] or not close(
            float(shown_rows()["absolute_humidity_g_per_kg"]),
            si["state"]["absolute_humidity_g_per_kg"]):
        fail("back in SI the state changed")

    # Errors name the form's fields, not the calculator's options.
    for field, text, label in [("t", "", "Dry bulb"), ("value", "abc", "Relative humidity"),
                               ("p", "-1", "Pressure")]:
        old = value_of(field)
        enter(field, text)
        after(lambda: driver.find_element(By.ID, "compute").click())
        message = error_text()
        if not message.startswith(label) or "--" in message or "-t" in message:
            fail("a refusal of %s reads %r" % (field, message))
        if chart_points() != 0 or shown_rows():
            fail("a refused state still shows a state or a point on the chart")
        enter(field, old)
    after(lambda: driver.find_element(By.ID, "compute").click())

    # One click adds a step; steps carry their unit, and with a flow their
    # flows and duties.
    enter("flow", "1000")
    Select(driver.find_element(By.ID, "flow-unit")).select_by_value("kg/h")
    step("heat", "to", "30")
    texts = step_texts()
    if len(texts) != 2 or "heat to 30 °C" not in texts[1]:
        fail("one click on heat gave %r" % texts)
    step("saturate", "to_rh", "60")
    texts = step_texts()
    if len(texts) != 3 or "saturate to 60 %" not in texts[2]:
        fail("saturating to 60 %% gave %r" % texts)
    for t in texts[1:]:
        if "kg/h" not in t or " kW" not in t:
            fail("a step with a flow does not give kg/h and kW: " + t)
    if chart_points() != 3:
        fail("the chart shows %d points for three states" % chart_points())

    # The chart always shows the state and the process: a click adds the
    # clicked state to the process's points, a refusal takes it away.
    frame = driver.find_element(By.CSS_SELECTOR, "#chart rect.plot-area")
    after(lambda: ActionChainsOf(driver).move_to_element_with_offset(frame, -40, 40).click()
          .perform())
    if chart_points() != 4:
        fail("after a click the chart shows %d points, not the process and the state" %
             chart_points())
    enter("value", "abc")
    after(lambda: driver.find_element(By.ID, "compute").click())
    if chart_points() != 3:
        fail("after a refusal the chart shows %d points, not the process alone" % chart_points())

    # The address holds the state, the units and the process.
    enter("value", "5")
    after(lambda: driver.find_element(By.ID, "compute").click())
    address = driver.current_url
    rows, steps = shown_rows(), step_texts()
    enter("value", "7")
    after(lambda: driver.find_element(By.ID, "compute").click())
    if shown_rows() == rows:
        fail("x = 7 g/kg shows the state of 5")
    after(lambda: driver.back())
    if shown_rows() != rows or step_texts() != steps or value_of("value") != "5":
        fail("the back button does not return to the state before")
    load(address)
    if shown_rows() != rows or step_texts() != steps:
        fail("the address %s does not reproduce the page" % address)

    # Exports and copy.
    import base64  # noqa: F401 (the exports are percent-encoded data addresses)
    href = driver.find_element(By.ID, "state-csv").get_attribute("href")
    csv_text = urllib.parse.unquote(href.split(",", 1)[1])
    header, values = csv_text.splitlines()[:2]
    if "dew_point_C" not in header.split(",") or len(header.split(",")) != len(values.split(",")):
        fail("the state's CSV reads %r" % csv_text[:200])
    href = driver.find_element(By.ID, "process-json").get_attribute("href")
    process = json.loads(urllib.parse.unquote(href.split(",", 1)[1]))
    if len(process) != 3 or process[1]["result"]["step"] != "heat":
        fail("the process's JSON holds %r" % process)
    href = driver.find_element(By.ID, "process-csv").get_attribute("href")
    if len(urllib.parse.unquote(href.split(",", 1)[1]).splitlines()) != 4:
        fail("the process's CSV is not a header and a row per state")
    driver.find_element(By.ID, "copy-state").click()
    copied = driver.find_element(By.TAG_NAME, "body").get_attribute("data-copied") or ""
    if len(copied.splitlines()) != len(shown_rows()) or "\t" not in copied:
        fail("the copy button copied %r" % copied[:200])

    # A new gas clears the process, and says so.
    select("gas", "nitrogen")
    if step_texts() or not driver.find_element(By.ID, "notice").is_displayed():
        fail("changing the carrier kept the process: %r" % step_texts())

    # Labels read as words, each once; no number wraps; no sideways scroll
    # at 375 px.
    select("vapour", "acetone")
    labels = [tr.find_elements(By.TAG_NAME, "td")[0].text
              for tr in driver.find_elements(By.CSS_SELECTOR, "#quantities tbody tr")]
    if len(set(labels)) != len(labels) or any("_" in l or l in ("lel",) for l in labels):
        fail("the table's labels are not words each once: %r" % labels)
    for width in (1400, 375):
        resize(driver, width, 1000)
        lines = driver.execute_script("""
            return Array.from(document.querySelectorAll("#quantities td.value")).map((c) => {
              const r = document.createRange(); r.selectNodeContents(c);
              return r.getClientRects().length; });""")
        if any(n > 1 for n in lines):
            fail("a number wraps at %d px" % width)
        overflow = driver.execute_script(
            "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
        if overflow > 0:
            fail("the page scrolls sideways by %d px at %d px wide" % (overflow, width))
    driver.set_window_size(1400, 1050)

    # A state from two properties without its dry bulb, at an altitude.
    load(url)
    Select(driver.find_element(By.ID, "first")).select_by_value("h")
    enter("t", "50000")
    Select(driver.find_element(By.ID, "p-kind")).select_by_value("altitude")
    enter("p", "1500")
    enter("value", "40")
    after(lambda: driver.find_element(By.ID, "compute").click())
    api = get_json(url, "/api/state", {"h": "50000", "rh": "40", "altitude": "1500"})
    if error_text():
        fail("h and rh at 1500 m were refused: " + error_text())
    rows = shown_rows()
    if not close(float(rows["t_C"]), api["inputs"]["t_C"]) or \
            not close(float(rows["p_bar"]), api["inputs"]["p_bar"]):
        fail("h 50000, rh 40 at 1500 m shows t %s, p %s; the API %r" %
             (rows["t_C"], rows["p_bar"], api["inputs"]))
    label = driver.find_element(By.CSS_SELECTOR, '#quantities tr[data-key="t_C"] td').text
    solve = [li.text for li in driver.find_elements(By.CSS_SELECTOR, "#notes li.solve")]
    if "(found)" not in label or solve != [api["solve"]["text"]]:
        fail("a found t reads %r with %r" % (label, solve))

    # A condenser to a recovery, drawn along saturation; a humidifier.
    select("gas", "nitrogen")
    select("vapour", "toluene")
    Select(driver.find_element(By.ID, "first")).select_by_value("t")
    Select(driver.find_element(By.ID, "p-kind")).select_by_value("p")
    enter("t", "40")
    enter("p", "1.01325")
    Select(driver.find_element(By.ID, "measure")).select_by_value("x")
    enter("value", "200")
    enter("flow", "500")
    Select(driver.find_element(By.ID, "flow-unit")).select_by_value("Nm3/h")
    step("cool", "recovery", "95")
    texts = step_texts()
    cooled = get_json(url, "/api/process/cool", {"gas": "nitrogen", "vapour": "toluene", "t": "40",
                                                 "x": "200", "recovery": "95",
                                                 "flow": "500Nm3/h"})
    if len(texts) != 2 or "cool to recover 95 %" not in texts[1] or error_text():
        fail("a condenser to 95 %% recovery gave %r %s" % (texts, error_text()))
    if not close(float(shown_rows()["t_C"]), cooled["outlet"]["inputs"]["t_C"]):
        fail("the condenser's outlet is not the API's")
    if not driver.find_elements(By.CSS_SELECTOR, "#chart polyline.process"):
        fail("the condensing step is not drawn along saturation")
    select("gas", "air")
    select("vapour", "water")
    enter("t", "22")
    enter("value", "2")
    enter("flow", "")
    step("humidify", "to_rh", "40", "steam", "1")
    texts = step_texts()
    if len(texts) != 2 or "humidify with steam to 40 %, steam at 1 bar" not in texts[1] or \
            "steam " not in texts[1].split(":", 2)[-1]:
        fail("steam humidification gave %r %s" % (texts, error_text()))


def day_two(driver, wait, url, after, enter, shown_rows, step):
    """What a day's work found next: links with flows in any unit, at several
    pressures, with 26 states and with a failing step; units switched with a
    process; step refusals and a solvent's humidifier in the form's words;
    a saturated wet bulb."""
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select

    def ready_count():
        return int(driver.find_element(By.TAG_NAME, "body").get_attribute("data-ready") or 0)

    def load(query):
        driver.get(url.rstrip("/") + "/?" + query)
        wait.until(lambda d: ready_count() >= 1)

    def error_text():
        e = driver.find_element(By.ID, "error")
        return e.text if e.is_displayed() else ""

    def step_texts():
        return [li.text for li in driver.find_elements(By.CSS_SELECTOR, "#steps li")]

    def chart_points():
        return len(driver.find_elements(By.CSS_SELECTOR, "#chart circle.state-point"))

    def process_csv():
        href = driver.find_element(By.ID, "process-csv").get_attribute("href")
        return [line.split(",") for line in
                urllib.parse.unquote(href.split(",", 1)[1]).splitlines()]

    base = "gas=air&vapour=water&units=si&t=20&p=1.01325&rh=50"
    # A flow in any unit the calculator reads, as it reads it.
    load(base + "&flow=10000cfm&step=state:20:7.26:1.01325&step=heat:to:30")
    steps = driver.execute_script("return steps.map((s) => s.json && s.json.dry_mass_kg_per_h)")
    api = get_json(url, "/api/process/heat", {"t": "20", "x": "7.26", "to": "30",
                                               "flow": "10000cfm"})
    if error_text() or len(steps) != 2 or not close(steps[1], api["dry_mass_kg_per_h"]):
        fail("a link with flow=10000cfm heats %r kg/h, the API %r (%s)" %
             (steps, api["dry_mass_kg_per_h"], error_text()))
    load(base + "&flow=10000furlongs&step=state:20:7.26:1.01325&step=heat:to:30")
    if not error_text().startswith("Flow:") or "furlongs" not in error_text() or \
            len(step_texts()) != 1:
        fail("a flow in an unknown unit gave %r with steps %r" % (error_text(), step_texts()))

    # A link with a failing step says which, and why, in the form's words.
    load(base + "&step=state:20:7.26:1.01325&step=heat:to:30&step=cool:to_x:50")
    message = error_text()
    if len(step_texts()) != 2 or not message.startswith("state C of the process") or \
            "Target" not in message:
        fail("a link with a failing step reads %r with %r" % (message, step_texts()))

    # States at several pressures on one chart, each at its own: 30 °C and
    # 90 % at 3 bar, then at 1.01325 bar, which holds three times as much.
    x3, x1 = [get_json(url, "/api/state", {"t": "30", "rh": "90", "p": p})["state"][
        "absolute_humidity_g_per_kg"] for p in ("3", "1.01325")]
    load("gas=air&vapour=water&units=si&t=30&p=1.01325&x=%r" % x1 +
         "&step=state:30:%r:3&step=state:30:%r:1.01325" % (x3, x1))
    if error_text() or chart_points() != 2:
        fail("states at 3 and 1.01325 bar: %d points, %r" % (chart_points(), error_text()))
    labels = " ".join(e.text for e in driver.find_elements(By.CSS_SELECTOR,
                                                           "#chart .point-label text"))
    if labels.count("90.0 %") != 2:
        fail("the states are not each labelled with their own humidity: %r" % labels)

    # A state the chart cannot draw is named by its letter.
    load(base + "&step=state:20:7.26:1.01325&step=heat:to:400")
    if not error_text().startswith("state B of the process cannot be drawn on the chart") or \
            "350 °C" not in error_text():
        fail("a state at 400 °C on the chart reads %r" % error_text())

    # As many states as the page lets one add, each once on the chart: the
    # state shown is the last one of the link, not drawn twice.
    states = "".join("&step=state:%d:5:1.01325" % (10 + i) for i in range(26))
    load("gas=air&vapour=water&units=si&t=40&p=1.01325&x=5" + states)
    if error_text() or chart_points() != 26 or len(step_texts()) != 26:
        fail("26 states: %d points, %d steps, %r" % (chart_points(), len(step_texts()),
                                                     error_text()))
    load(base + "&step=state:20:7.26:1.01325&step=heat:to:21.28243443880946")
    last = driver.execute_script("return [steps[1].t, steps[1].x]")
    # The form's t one ulp off the step's, as a link's text reads back.
    load("gas=air&vapour=water&units=si&t=%r&p=1.01325&x=%r" % (math.nextafter(last[0], 100),
                                                                   last[1]) +
         "&step=state:20:7.26:1.01325&step=heat:to:21.28243443880946")
    if chart_points() != 2:
        fail("the link's last state, also in the form, is drawn %d times" % (chart_points() - 1))

    # Units switched: every step and the CSV in the units shown.
    load(base + "&step=state:20:7.26:1.01325&step=heat:to:80&flow=1000kg/h")
    after(lambda: Select(driver.find_element(By.ID, "units")).select_by_value("ip"))
    texts = step_texts()
    if len(texts) != 2 or any(u in t for t in texts for u in ("°C", "g/kg", "kJ/kg", " kW")) or \
            "176 °F" not in texts[1] or "Btu" not in texts[1]:
        fail("in IP the steps read %r" % texts)
    rows = process_csv()
    header = rows[0]
    if "t_F" not in header or "t_C" in header or "x_g_per_kg" in header or \
            "absolute_humidity_gr_per_lb" not in header:
        fail("the IP process CSV has the columns %r" % header)
    if any(len(r) != len(header) for r in rows) or rows[1][header.index("t_F")] != "68":
        fail("the IP process CSV reads %r" % rows)
    # One column per quantity: the first state's properties given, the duty a number.
    duty = rows[2][header.index("duty_Btu_per_lb")]
    api = get_json(url, "/api/process/heat", {"units": "ip", "t": "68", "p": "14.6959487755142",
                                               "x": repr(7.26 * 7), "to": "176",
                                               "flow": "1000kg/h"})
    if not close(float(duty), api["duty_Btu_per_lb"], 1e-6) or \
            rows[1][header.index("enthalpy_Btu_per_lb")] == "":
        fail("the process CSV's duty is %r, the API's %r" % (duty, api["duty_Btu_per_lb"]))
    after(lambda: Select(driver.find_element(By.ID, "units")).select_by_value("si"))

    # A step's refusal names its field.
    load(base)
    step("saturate", "to_rh", "150")
    if not error_text().startswith("Target, %:"):
        fail("a saturation to 150 %% is refused as %r" % error_text())

    # A solvent's humidifier speaks of its vapour and its liquid.
    after(lambda: Select(driver.find_element(By.ID, "gas")).select_by_value("nitrogen"))
    after(lambda: Select(driver.find_element(By.ID, "vapour")).select_by_value("toluene"))
    words = [o.text for o in Select(driver.find_element(By.ID, "step-kind")).options
             if o.get_attribute("value") == "humidify"]
    if not words or any("steam" in w or "water" in w or "toluene" not in w for w in words):
        fail("a toluene humidifier reads %r" % words)
    enter("t", "30")
    Select(driver.find_element(By.ID, "measure")).select_by_value("rh")
    enter("value", "10")
    step("humidify", "to_rh", "50", "steam", "1")
    texts = step_texts()
    if len(texts) != 2 or "toluene vapour" not in texts[1] or "steam" in texts[1] or \
            "water" in texts[1]:
        fail("a toluene humidifier's step reads %r %s" % (texts, error_text()))

    # At saturation the wet bulb is the dry bulb, to the digits it is good to.
    load("gas=air&vapour=water&units=si&t=20&p=1.01325&rh=100")
    wet = shown_rows()["wet_bulb_temperature_C"]
    if float(wet) != 20:
        fail("at 20 °C and 100 %% the wet bulb shows %s" % wet)


def ActionChainsOf(driver):
    from selenium.webdriver.common.action_chains import ActionChains
    return ActionChains(driver)


def main():
    args = sys.argv[1:]
    if not args:
        fail(__doc__)
    program = args[0]
    screenshot = args[args.index("--screenshot") + 1] if "--screenshot" in args else None
    narrow_screenshot = (args[args.index("--narrow-screenshot") + 1]
                         if "--narrow-screenshot" in args else None)
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import Select, WebDriverWait
    except ImportError:
        print("skipped: no Selenium (Debian: python3-selenium)")
        return SKIP
    if not (os.access(CHROMIUM, os.X_OK) and os.access(DRIVER, os.X_OK)):
        print("skipped: no Chromium or its driver (Debian: chromium chromium-driver)")
        return SKIP

    server, url = start_server(program)
    profile = tempfile.mkdtemp(prefix="humidgas-chromium-")
    driver = None
    try:
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for a in ["--headless=new", "--disable-gpu", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update",
                  "--disable-sync", "--user-data-dir=" + profile, "--window-size=1400,1050"]:
            options.add_argument(a)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        driver = webdriver.Chrome(service=Service(DRIVER), options=options)
        driver.set_page_load_timeout(30)
        driver.set_script_timeout(30)
        wait = WebDriverWait(driver, 20)

        def ready_count():
            return int(driver.find_element(By.TAG_NAME, "body").get_attribute("data-ready") or 0)

        def after(action):
            before = ready_count()
            action()
            wait.until(lambda d: ready_count() > before)

        def shown_rows():
            rows = {}
            for tr in driver.find_elements(By.CSS_SELECTOR, "#quantities tbody tr"):
                cells = tr.find_elements(By.TAG_NAME, "td")
                rows[tr.get_attribute("data-key")] = cells[1].text
            return rows

        def check_against_api(params):
            api = params if "state" in params else get_json(url, "/api/state", params)
            rows = shown_rows()
            for key, value in api["state"].items():
                if key.endswith("_reason"):
                    continue
                if key not in rows:
                    fail("the page does not show " + key)
                if value is None:
                    if rows[key] != "—":
                        fail("%s shown as %r, the API has none" % (key, rows[key]))
                elif key.startswith("wet_bulb_temperature_"):
                    # Shown to the digits the class's bisection is good to.
                    decimals = len(rows[key].split(".")[1]) if "." in rows[key] else 0
                    if abs(float(rows[key]) - value) > 0.5 * 10 ** -decimals * (1 + 1e-9):
                        fail("%s shown as %s, the API says %r" % (key, rows[key], value))
                elif not close(float(rows[key]), value):
                    fail("%s shown as %s, the API says %r" % (key, rows[key], value))
            notes = [li.text for li in driver.find_elements(By.CSS_SELECTOR, "#notes li")]
            if notes != [n["text"] for n in api["notes"]]:
                fail("notes %r, the API's %r" % (notes, api["notes"]))
            return api

        driver.get(url)
        wait.until(lambda d: ready_count() >= 1)
        if driver.find_element(By.ID, "error").is_displayed():
            fail("the page starts with an error: " + driver.find_element(By.ID, "error").text)
        check_against_api({"t": "20", "p": "1.01325", "rh": "50"})

        # A state by its dew point, in another carrier.
        def enter(field, text):
            e = driver.find_element(By.ID, field)
            e.clear()
            e.send_keys(text)

        Select(driver.find_element(By.ID, "gas")).select_by_value("nitrogen")
        wait.until(lambda d: ready_count() >= 2)
        enter("t", "30")
        Select(driver.find_element(By.ID, "measure")).select_by_value("dew")
        enter("value", "15")
        after(lambda: driver.find_element(By.ID, "compute").click())
        check_against_api({"gas": "nitrogen", "t": "30", "p": "1.01325", "dew": "15"})

        # A refusal is shown as the API's message.
        enter("value", "abc")
        after(lambda: driver.find_element(By.ID, "compute").click())
        error = driver.find_element(By.ID, "error")
        if not error.is_displayed() or "is not a number" not in error.text:
            fail("no refusal shown for a dew point of abc: %r" % error.text)

        # A click on the chart at 25 °C and 10 g/kg.
        frame = driver.find_element(By.CSS_SELECTOR, "#chart rect.plot-area")
        t_lo, t_hi = map(float, frame.get_attribute("data-t-range").split())
        x_lo, x_hi = map(float, frame.get_attribute("data-x-range").split())
        box = driver.execute_script(
            "const r = arguments[0].getBoundingClientRect(); return [r.width, r.height];", frame)
        t_at, x_at = 25.0, 10.0
        dx = (t_at - t_lo) / (t_hi - t_lo) * box[0] - box[0] / 2
        dy = box[1] / 2 - (x_at - x_lo) / (x_hi - x_lo) * box[1]
        after(lambda: ActionChains(driver).move_to_element_with_offset(frame, int(round(dx)),
                                                                       int(round(dy))).click()
              .perform())
        t_shown = float(driver.find_element(By.ID, "t").get_attribute("value"))
        x_shown = float(driver.find_element(By.ID, "value").get_attribute("value"))
        pixel_t = (t_hi - t_lo) / box[0]
        pixel_x = (x_hi - x_lo) / box[1]
        if abs(t_shown - t_at) > 1.5 * pixel_t or abs(x_shown - x_at) > 1.5 * pixel_x:
            fail("the click at %g °C, %g g/kg gave %g °C, %g g/kg" % (t_at, x_at, t_shown,
                                                                     x_shown))
        if driver.find_element(By.ID, "measure").get_attribute("value") != "x":
            fail("the click did not give the state by its absolute humidity")
        if driver.find_element(By.ID, "error").is_displayed():
            fail("the click's state was refused: " + driver.find_element(By.ID, "error").text)
        check_against_api({"gas": "nitrogen", "t": driver.find_element(By.ID, "t")
                           .get_attribute("value"), "p": "1.01325",
                           "x": driver.find_element(By.ID, "value").get_attribute("value")})

        # A process of two steps: the clicked state heated to 45 °C, then
        # saturated adiabatically to 60 %; each step through the process API.
        def chart_changed(action):
            old = driver.find_element(By.CSS_SELECTOR, "#chart svg")
            action()
            wait.until(lambda d: d.find_element(By.CSS_SELECTOR, "#chart svg") != old)

        def step(kind, param, target, supply=None, supply_value=None):
            select = Select(driver.find_element(By.ID, "step-kind"))
            for option in select.options:
                if option.get_attribute("value") == kind and \
                        option.get_attribute("data-param") == param and \
                        (option.get_attribute("data-supply") or None) == supply:
                    option.click()
                    break
            else:
                fail("no step %s %s on the page" % (kind, param))
            if target is not None:
                enter("step-target", target)
            if supply_value is not None:
                enter("step-supply", supply_value)
            chart_changed(lambda: driver.find_element(By.ID, "add-step").click())

        step("state", None, None)
        start = driver.execute_script("return steps[0]")
        step("heat", "to", "45")
        heated = driver.execute_script("return steps[1]")
        if heated["t"] != 45 or heated["x"] != start["x"]:
            fail("heating to 45 °C gave %r from %r" % (heated, start))
        step("saturate", "to_rh", "60")
        if driver.find_element(By.ID, "error").is_displayed():
            fail("a step was refused: " + driver.find_element(By.ID, "error").text)
        api = get_json(url, "/api/process/saturate", {
            "gas": "nitrogen", "vapour": "water", "units": "si", "t": repr(heated["t"]),
            "p": "1.01325", "x": repr(heated["x"]), "to_rh": "60"})
        check_against_api(api["outlet"])
        steps = driver.find_elements(By.CSS_SELECTOR, "#steps li")
        points = driver.find_elements(By.CSS_SELECTOR, "#chart circle.state-point")
        lines = driver.find_elements(By.CSS_SELECTOR, "#chart .process")
        if len(steps) != 3 or len(points) != 3 or len(lines) != 2:
            fail("a two-step process shows %d states, %d points and %d process lines" %
                 (len(steps), len(points), len(lines)))
        if "evaporated" not in steps[2].text:
            fail("the saturation step does not say what it evaporated: " + steps[2].text)
        last = points[-1]
        if not close(float(last.get_attribute("data-rh")), 60, 1e-4):
            fail("the process ends at %s %%" % last.get_attribute("data-rh"))
        if screenshot:
            resize(driver, 1400, 1300)
            driver.execute_script("window.scrollTo(0, 0)")
            drawn(driver)
            driver.save_screenshot(screenshot)
        if narrow_screenshot:
            resize(driver, 375, 1300)
            driver.execute_script("window.scrollTo(0, 0)")
            drawn(driver)
            driver.save_screenshot(narrow_screenshot)
            driver.set_window_size(1400, 1050)

        # In IP on the ASHRAE tables' zero, 75 °F and 50 % have their 28.1 Btu/lb.
        after(lambda: Select(driver.find_element(By.ID, "gas")).select_by_value("air"))
        datum = driver.find_element(By.ID, "ip-datum")
        if datum.is_enabled():
            fail("the IP enthalpy zero can be chosen in SI")
        after(lambda: Select(driver.find_element(By.ID, "units")).select_by_value("ip"))
        after(lambda: Select(datum).select_by_value("ashrae"))
        Select(driver.find_element(By.ID, "measure")).select_by_value("rh")
        enter("t", "75")
        enter("p", "14.696")
        enter("value", "50")
        after(lambda: driver.find_element(By.ID, "compute").click())
        if driver.find_element(By.ID, "error").is_displayed():
            fail("the ASHRAE datum was refused: " + driver.find_element(By.ID, "error").text)
        api = check_against_api({"units": "ip", "ip_datum": "ashrae", "t": "75", "p": "14.696",
                                 "rh": "50"})
        if api.get("ip_enthalpy_datum") != "ashrae" or \
                not close(api["state"]["enthalpy_Btu_per_lb"], 28.1, 2e-3):
            fail("75 °F and 50 %% on the ASHRAE datum: %r" % api["state"]["enthalpy_Btu_per_lb"])
        day_at_work(driver, wait, url, after, enter, shown_rows, step)
        day_two(driver, wait, url, after, enter, shown_rows, step)
    finally:
        if driver is not None:
            driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
        if server.poll() is None:
            stop_server(server, signal.SIGTERM)

    # SIGINT stops a second server the same way.
    second, _ = start_server(program)
    stop_server(second, signal.SIGINT)
    print("browser test: page, state, chart click, a two-step process and the IP datum as the "
          "API says")
    return 0


if __name__ == "__main__":
    sys.exit(main())
