"use strict";
// The page of humidgas serve: every number comes from the server's API,
// which answers what the calculator prints. What the page shows (the state,
// its units and the process) is kept in its address, so that a link
// reproduces it and the back button returns to the one before.

const $ = (id) => document.getElementById(id);

// From /api/options: each input by name ({label, units: {si, ip}, to_ip:
// {scale, offset}, humidity}), the label of each key a state can hold, the
// flow units, and the parameters of each endpoint.
let inputs = {};
let labels = {};
let keyUnits = {};
let endpoints = {};
let standardPressure = 1;  // bar, from /api/options

let steps = [];      // the process: [{t, x, op, label, json}], t and x in °C and g/kg
let current = null;  // the state shown: {t, x, json}, or null after a refusal


function shown(v) {
  if (typeof v !== "number") return String(v);
  if (v === 0) return "0";
  const a = Math.abs(v);
  const text = a >= 1e-4 && a < 1e9 ? v.toPrecision(6) : v.toExponential(5);
  return text.includes("e") ? text.replace(/\.?0+e/, "e") : text.replace(/\.?0+$/, "");
}

function units() { return $("units").value; }

// A value of input `name` between the library's SI unit and the units shown
// (IP with the enthalpy datum `datum`, the one chosen unless given).
function conversion(name, datum) {
  return inputs[name] && inputs[name].to_ip[datum || $("ip-datum").value];
}
function toUnits(name, si, system, datum) {
  const c = conversion(name, datum);
  return system === "ip" && c ? si * c.scale + c.offset : si;
}
function fromUnits(name, v, system, datum) {
  const c = conversion(name, datum);
  return system === "ip" && c ? (v - c.offset) / c.scale : v;
}
function unitOf(name) { return inputs[name] ? inputs[name].units[units()] : ""; }
function pressureName() { return $("p-kind").value; }  // "p" or "altitude"

// The input whose unit a number field holds.
function fieldInput(id) {
  if (id === "t") return $("first").value;
  if (id === "p") return pressureName();
  if (id === "value") return $("measure").value;
  const option = $("step-kind").selectedOptions[0];
  if (id === "step-target") return option.dataset.unit || "";
  if (id === "step-supply") return supplyInput(option);
  return "";
}
// The input whose unit a step's steam (a pressure) or water (a temperature) is in.
function supplyInput(option) {
  return option.dataset.supply === "steam" ? "p" : option.dataset.supply === "water" ? "t" : "";
}

// A field set by the page keeps the exact SI value behind its text, so that
// switching the units back and forth gives the same state to the last bit.
function setField(id, si) {
  const e = $(id);
  e.value = shown(toUnits(fieldInput(id), si, units()));
  e.dataset.si = String(si);
  e.dataset.shown = e.value;
}
function fieldSi(id, system, datum) {
  const e = $(id);
  const text = e.value.trim();
  if (e.dataset.shown !== undefined && text === e.dataset.shown) return Number(e.dataset.si);
  const v = Number(text);
  return text !== "" && Number.isFinite(v) ? fromUnits(fieldInput(id), v, system, datum) : null;
}
// The text sent for a field: the exact value where the page set it.
function fieldText(id) {
  const e = $(id);
  const text = e.value.trim();
  if (e.dataset.shown !== undefined && text === e.dataset.shown)
    return String(toUnits(fieldInput(id), Number(e.dataset.si), units()));
  return text;
}

// ---- talking to the API ----

function query(params) {
  const q = new URLSearchParams();
  for (const [k, v] of params) q.append(k, v);
  return q.toString();
}

// The form's label of the parameter an API message starts with ("-t,--temperature
// needs a value", "--rh: ..."), so that a refusal names what the user sees.
function fieldLabelOf(option) {
  const name = option.split(",").pop().replace(/^-+/, "").replace(/-/g, "_");
  for (const e of Object.values(endpoints))
    for (const p of e.parameters)
      if (p.option === option || p.names.includes(name)) {
        const n = p.names;
        if (n.includes($("first").value)) return $("t-label").textContent;
        if (n.includes("p") || n.includes("altitude")) return $("p-label").textContent;
        if (n.includes("flow")) return "Flow";
        if (inputs[n[0]] && inputs[n[0]].humidity) return $("value-label").textContent;
        if (n.includes("steam") || n.includes("water")) return $("supply-label").textContent;
        if (n.some((x) => x.startsWith("to") || x === "recovery"))
          return $("target-label").textContent;
      }
  return null;
}
function inWords(message) {
  const m = /^(-{1,2}[A-Za-z][\w-]*(?:,--[\w-]+)?)(:| )/.exec(message);
  if (!m) return message;
  const label = fieldLabelOf(m[1]);
  return label ? label + (m[2] === ":" ? ":" : " ") + message.slice(m[0].length) : message;
}

async function api(path, params) {
  const res = await fetch(path + "?" + query(params));
  const text = await res.text();
  if (!res.ok) {
    let message = text;
    try { message = JSON.parse(text).error; } catch (e) { /* not JSON */ }
    throw new Error(inWords(message));
  }
  return text;
}

function showError(message) {
  $("error").textContent = message || "";
  $("error").hidden = !message;
}
function showNotice(message) {
  $("notice").textContent = message || "";
  $("notice").hidden = !message;
}

// A field left empty or holding no number, named as the form names it.
function checkFields(ids) {
  for (const id of ids) {
    const text = $(id).value.trim();
    const label = (id === "t" ? $("t-label") : id === "p" ? $("p-label") :
      id === "value" ? $("value-label") : id === "step-supply" ? $("supply-label")
                                                               : $("target-label")).textContent;
    if (text === "") throw new Error(label + ": give a value");
    if (!Number.isFinite(Number(text))) throw new Error(label + ": \"" + text + "\" is not a number");
  }
}

function baseParams() {
  const params = [["gas", $("gas").value], ["vapour", $("vapour").value], ["units", units()]];
  // The datum is one of IP enthalpies only.
  if (units() === "ip") params.push(["ip_datum", $("ip-datum").value]);
  return params;
}

// The state in the form: its first input (the dry bulb, or a second humidity
// input, the t then found), its pressure or altitude, its humidity input.
function stateParams() {
  return baseParams().concat([[$("first").value, fieldText("t")], [pressureName(), fieldText("p")],
                              [$("measure").value, fieldText("value")]]);
}

function flowText() {
  const text = $("flow").value.trim();
  if (text === "") return null;
  if (!Number.isFinite(Number(text)) || Number(text) <= 0)
    throw new Error("Flow: give a number above 0, in " + $("flow-unit").value + ", or leave it empty");
  return text + $("flow-unit").value;
}

// ---- the state ----

function relabel() {
  const first = inputs[$("first").value];
  $("t-label").textContent = first && $("first").value !== "t"
    ? cap(first.label) + ", " + first.units[units()] : "Dry bulb, " + unitOf("t");
  $("p-label").textContent = pressureName() === "altitude" ? "Altitude, " + unitOf("altitude")
                                                           : "Pressure, " + unitOf("p");
  const m = inputs[$("measure").value];
  $("value-label").textContent = m ? cap(m.label) + ", " + m.units[units()] : "Value";
  const option = $("step-kind").selectedOptions[0];
  $("step-target").disabled = option.value === "state";
  $("target-label").textContent = option.value === "state" ? "Target"
                                                           : "Target, " + targetUnit(option);
  const supply = supplyInput(option);
  $("step-supply").disabled = !supply;
  $("supply-label").textContent = option.dataset.supply === "steam"
    ? "Steam, " + unitOf("p") + " absolute, saturated"
    : option.dataset.supply === "water" ? "Water, " + unitOf("t") : "Steam or water";
}
function cap(s) { return s.charAt(0).toUpperCase() + s.slice(1); }
function targetUnit(option) {
  return option.dataset.unit ? unitOf(option.dataset.unit) : option.dataset.unitText || "";
}

// The words of a key ("dew_point_C": "dew point"), from the server's list.
function labelOf(key) { return labels[key] || key.replace(/_/g, " "); }
function unitOfKey(key) { return keyUnits[key] || ""; }

// The rows of a state's answer: its inputs, then its quantities.
function stateRows(json) {
  const rows = [];
  const found = json.solve && json.solve.found;
  for (const [key, value] of Object.entries(json.inputs)) {
    const isFound = found && labels[key] === (inputs[found] || {}).label;
    rows.push({key: key, label: labelOf(key) + (isFound ? " (found)" : " (given)"), value: value});
  }
  for (const [key, value] of Object.entries(json.state))
    if (!key.endsWith("_reason"))
      rows.push({key: key, label: labelOf(key), value: value, reason: json.state[key + "_reason"]});
  return rows;
}

function showState(json) {
  const body = $("quantities").tBodies[0];
  body.replaceChildren();
  for (const r of stateRows(json)) {
    const row = body.insertRow();
    row.dataset.key = r.key;
    row.insertCell().textContent = r.label;
    const cell = row.insertCell();
    cell.className = "value";
    cell.textContent = r.value === null ? "—" : shown(r.value);
    if (r.value === null && r.reason) cell.title = r.reason;
    row.insertCell().textContent = r.value === null ? (r.reason || "") : unitOfKey(r.key);
  }
  const notes = $("notes");
  notes.replaceChildren();
  for (const n of json.notes || []) {
    const li = document.createElement("li");
    li.dataset.key = n.key;
    li.textContent = n.text;
    notes.appendChild(li);
  }
  if (json.solve) {
    const li = document.createElement("li");
    li.className = "solve";
    li.textContent = json.solve.text;
    notes.appendChild(li);
  }
  const s = json.state;
  const ip = json.units === "ip";
  const t = ip ? json.inputs.t_F : json.inputs.t_C;
  const x = ip ? s.absolute_humidity_gr_per_lb : s.absolute_humidity_g_per_kg;
  const system = ip ? "ip" : "si";
  const p = ip ? json.inputs.p_psia : json.inputs.p_bar;
  current = (typeof t === "number" && typeof x === "number")
    ? {t: fromUnits("t", t, system), x: fromUnits("x", x, system),
       p: fromUnits("p", p, system), json: json} : null;
  exportState();
}

function clearState() {
  $("quantities").tBodies[0].replaceChildren();
  $("notes").replaceChildren();
  current = null;
  exportState();
}

let chartRequest = 0;  // only the latest request's chart is shown

// The chart of the process and the state shown (when it is not the last
// state of the process already).
async function drawChart() {
  const mine = ++chartRequest;
  const params = baseParams();
  const pressure = steps.length ? steps[0].p : current ? current.p : null;
  if (typeof pressure === "number") params.push(["p", String(toUnits("p", pressure, units()))]);
  // Each line of the process runs as its step; the state shown, when it is
  // not the process's last, stands apart.
  const points = steps.slice();
  const kinds = steps.slice(1).map((s) => (s.op.kind === "state" ? "line" : s.op.kind));
  const last = steps[steps.length - 1];
  if (current && !(last && last.t === current.t && last.x === current.x)) {
    points.push(current);
    kinds.push("none");
  }
  for (const pt of points) {
    const [t, x] = [toUnits("t", pt.t, units()), toUnits("x", pt.x, units())];
    if (Number.isFinite(t) && Number.isFinite(x)) params.push(["point", t + ",x=" + x]);
  }
  if (points.length >= 2 && steps.length >= 1) params.push(["process", "1"], ["steps", kinds.join(",")]);
  let svg = "";
  try {
    svg = await api("/api/chart", params);
  } catch (e) {
    if (mine === chartRequest) showError(e.message);
  }
  if (mine !== chartRequest) return;
  $("chart").innerHTML = svg;
  $("chart").dataset.points = String(points.length);
}

function ready() {
  document.body.dataset.ready = String(Number(document.body.dataset.ready || 0) + 1);
}

async function computeState() {
  try {
    checkFields(["t", "p", "value"]);
    const json = JSON.parse(await api("/api/state", stateParams()));
    showError("");
    showState(json);
  } catch (e) {
    showError(e.message);
    clearState();
  }
}

async function compute(how) {
  await computeState();
  await drawChart();
  remember(how);
  ready();
}

// A click on the plot: its dry bulb and absolute humidity from the frame's
// data ranges (°C and g/kg, data-t-range and data-x-range of the chart's
// rect.plot-area), then the state there.
function chartClick(event) {
  const frame = $("chart").querySelector("rect.plot-area");
  if (!frame) return;
  const r = frame.getBoundingClientRect();
  const [tlo, thi] = frame.dataset.tRange.split(" ").map(Number);
  const [xlo, xhi] = frame.dataset.xRange.split(" ").map(Number);
  const fx = (event.clientX - r.left) / r.width, fy = (r.bottom - event.clientY) / r.height;
  if (fx < 0 || fx > 1 || fy < 0 || fy > 1) return;
  // The Mollier form has the humidity along and the temperature up.
  const [ft, fh] = frame.dataset.form === "mollier" ? [fy, fx] : [fx, fy];
  const t = tlo + ft * (thi - tlo), x = xlo + fh * (xhi - xlo);
  $("first").value = "t";
  $("measure").value = "x";
  // Rounded as shown, so that the form holds what the state is computed from.
  $("t").value = shown(toUnits("t", t, units()));
  $("value").value = shown(toUnits("x", x, units()));
  for (const id of ["t", "value"]) delete $(id).dataset.shown;
  relabel();
  compute("push");
}

// ---- the process ----

// A step's words: "heat to 45 °C", "saturate to 60 %".
function stepWords(op) {
  const option = stepOption(op);
  if (!option) return op.kind;
  const value = toUnits(option.dataset.unit || "", op.target, units());
  let words = option.dataset.verb + " " + shown(value) + " " + targetUnit(option);
  if (op.supply !== undefined) {
    const input = supplyInput(option);
    words += (option.dataset.supply === "steam" ? ", steam at " : ", water at ") +
             shown(toUnits(input, op.supply, units())) + " " + unitOf(input);
  }
  return words;
}
function stepOption(op) {
  for (const o of $("step-kind").options)
    if (o.value === op.kind && o.dataset.param === op.param &&
        (o.dataset.supply || "") === (op.supplyKind || "")) return o;
  return null;
}

// The balance of a step, as its JSON names it: per kg, and with a flow the
// flows and duties per hour.
const BALANCE = /^(duty|condensate|evaporated|dry_mass|supply_(g|kg|lb|gr))/;
function balance(json) {
  const parts = [];
  for (const [key, value] of Object.entries(json)) {
    if (typeof value !== "number" || !BALANCE.test(key) || /^(latent|sensible)/.test(key)) continue;
    const m = /^(.*?)_(kJ_per_kg|J_per_kg|Btu_per_lb|g_per_kg|gr_per_lb|kg_per_h|lb_per_h|kW|Btu_per_h)$/.exec(key);
    if (m && m[1] === "supply") m[1] = json.supply === "vapour" ? "steam" : "water";
    if (!m) continue;
    const unit = {kJ_per_kg: "kJ/kg", J_per_kg: "J/kg", Btu_per_lb: "Btu/lb", g_per_kg: "g/kg",
                  gr_per_lb: "gr/lb", kg_per_h: "kg/h", lb_per_h: "lb/h", kW: "kW",
                  Btu_per_h: "Btu/h"}[m[2]];
    parts.push(m[1].replace(/_/g, " ") + " " + shown(value) + " " + unit);
  }
  return parts.join(", ");
}

// The flow of the next step's inlet: the dry carrier of the last step, or
// the form's flow.
function nextFlow() {
  const last = steps[steps.length - 1];
  if (last && last.json) {
    if (typeof last.json.dry_mass_kg_per_h === "number") return last.json.dry_mass_kg_per_h + "kg/h";
    if (typeof last.json.dry_mass_lb_per_h === "number") return last.json.dry_mass_lb_per_h + "lb/h";
  }
  return flowText();
}

// The last state taken through a process command: its outlet becomes the
// state shown and the next point.
async function runStep(op) {
  const last = steps[steps.length - 1];
  const option = stepOption(op);
  const params = baseParams().concat([
    ["t", String(toUnits("t", last.t, units()))], ["p", String(toUnits("p", last.p, units()))],
    ["x", String(toUnits("x", last.x, units()))],
    [op.param, String(toUnits(option.dataset.unit || "", op.target, units()))]]);
  if (op.supply !== undefined) {
    const value = toUnits(supplyInput(option), op.supply, units());
    params.push(option.dataset.supply === "steam" ? ["steam", value + unitOf("p")]
                                                  : ["water", String(value)]);
  }
  const flow = nextFlow();
  if (flow) params.push(["flow", flow]);
  const json = JSON.parse(await api("/api/process/" + op.kind, params));
  showState(json.outlet);
  $("first").value = "t";
  $("p-kind").value = "p";
  $("measure").value = "x";
  relabel();
  setField("t", current.t);
  setField("p", current.p);
  setField("value", current.x);
  const sums = balance(json);
  const words = stepWords(op);
  return Object.assign({}, current, {op: op, label: sums ? words + ": " + sums : words, json: json});
}

function stateStep() {
  return {t: current.t, x: current.x, p: current.p,
          op: {kind: "state", t: current.t, x: current.x, p: current.p}, label: "", json: null};
}

async function addStep() {
  const option = $("step-kind").selectedOptions[0];
  try {
    if (steps.length >= 26) throw new Error("a process has at most 26 states (A to Z)");
    if (option.value === "state") {
      await computeState();
      if (!current) throw new Error($("error").textContent || "no state to add");
      steps.push(stateStep());
    } else {
      const supplied = supplyInput(option);
      checkFields(supplied ? ["step-target", "step-supply"] : ["step-target"]);
      const target = fieldSi("step-target", units());
      const op = {kind: option.value, param: option.dataset.param, target: target};
      if (supplied) {
        op.supplyKind = option.dataset.supply;
        op.supply = fieldSi("step-supply", units());
      }
      // The first step starts at the state in the form.
      if (steps.length === 0) {
        await computeState();
        if (!current) throw new Error($("error").textContent || "no state to start from");
        steps.push(stateStep());
      }
      steps.push(await runStep(op));
    }
    showError("");
  } catch (e) {
    showError(e.message);
  }
  showSteps();
  await drawChart();
  remember("push");
  ready();
  document.body.dataset.steps = String(steps.length);
}

function clearSteps(notice) {
  steps = [];
  showSteps();
  showNotice(notice || "");
}

function showSteps() {
  const list = $("steps");
  list.replaceChildren();
  steps.forEach((s, i) => {
    const li = document.createElement("li");
    const u = units();
    li.textContent = String.fromCharCode(65 + i) + ": " + shown(toUnits("t", s.t, u)) + " " +
                     unitOf("t") + ", " + shown(toUnits("x", s.x, u)) + " " + unitOf("x") +
                     (s.label ? " (" + s.label + ")" : "");
    list.appendChild(li);
  });
  $("process-actions").hidden = steps.length === 0;
  exportProcess();
}

// ---- the address: the state, its units and the process ----

function addressOf() {
  const q = new URLSearchParams();
  q.set("gas", $("gas").value);
  q.set("vapour", $("vapour").value);
  q.set("units", units());
  if (units() === "ip") q.set("ip_datum", $("ip-datum").value);
  q.set($("first").value, fieldText("t"));
  q.set(pressureName(), fieldText("p"));
  q.set($("measure").value, fieldText("value"));
  if ($("flow").value.trim()) q.set("flow", $("flow").value.trim() + $("flow-unit").value);
  // Steps in the library's units, whatever the units shown.
  for (const s of steps)
    q.append("step", s.op.kind === "state"
      ? ["state", s.op.t, s.op.x, s.op.p].join(":")
      : [s.op.kind, s.op.param, s.op.target].concat(
          s.op.supply !== undefined ? [s.op.supplyKind, s.op.supply] : []).join(":"));
  return "?" + q.toString();
}

// how: "push" adds an entry to the history, anything else replaces it.
function remember(how) {
  const address = addressOf();
  if (address === location.search) return;
  if (how === "push") history.pushState(null, "", address);
  else history.replaceState(null, "", address);
}

// The form and the process from the address; the steps are run again.
async function restore() {
  const q = new URLSearchParams(location.search);
  for (const [id, key] of [["gas", "gas"], ["vapour", "vapour"], ["units", "units"],
                           ["ip-datum", "ip_datum"]])
    if (q.has(key) && Array.from($(id).options).some((o) => o.value === q.get(key)))
      $(id).value = q.get(key);
  $("ip-datum").disabled = units() !== "ip";
  $("ip-datum").dataset.was = $("ip-datum").value;
  // The inputs in their order: t or a first humidity input, then the one
  // the humidity select holds.
  const given = Array.from(q.keys()).filter((k) => inputs[k] && (k === "t" || inputs[k].humidity));
  if (given.length) {
    const first = given.includes("t") ? "t" : given[0];
    const second = given.find((k) => k !== first);
    $("first").value = first;
    $("t").value = q.get(first);
    if (second) {
      $("measure").value = second;
      $("value").value = q.get(second);
    }
  }
  for (const name of ["p", "altitude"])
    if (q.has(name)) {
      $("p-kind").value = name;
      $("p").value = q.get(name);
    }
  for (const id of ["t", "p", "value"]) delete $(id).dataset.shown;
  if (q.has("flow")) {
    const m = /^([^a-zA-Z]*)(.*)$/.exec(q.get("flow"));
    $("flow").value = m[1];
    if (Array.from($("flow-unit").options).some((o) => o.value === m[2])) $("flow-unit").value = m[2];
  } else {
    $("flow").value = "";
  }
  $("units").dataset.was = units();
  relabel();
  const ops = q.getAll("step").map((text) => {
    const [kind, a, b, c, d] = text.split(":");
    if (kind === "state") return {kind: kind, t: Number(a), x: Number(b), p: Number(c)};
    const op = {kind: kind, param: a, target: Number(b)};
    if (c) {
      op.supplyKind = c;
      op.supply = Number(d);
    }
    return op;
  });
  // The state the steps leave in the form is put back after them.
  const form = {t: $("t").value, value: $("value").value, measure: $("measure").value,
                first: $("first").value, p: $("p").value, pKind: $("p-kind").value};
  steps = [];
  try {
    for (const op of ops.slice(0, 26)) {
      if (op.kind === "state") {
        steps.push({t: op.t, x: op.x, p: op.p, op: op, label: "", json: null});
      } else if (steps.length && stepOption(op)) {
        steps.push(await runStep(op));
      }
    }
    showError("");
  } catch (e) {
    showError(e.message);
  }
  $("first").value = form.first;
  $("p-kind").value = form.pKind;
  $("t").value = form.t;
  $("p").value = form.p;
  $("value").value = form.value;
  $("measure").value = form.measure;
  for (const id of ["t", "p", "value"]) delete $(id).dataset.shown;
  relabel();
  showSteps();
  showNotice("");
  await compute("replace");
}

// ---- switching units: the form keeps the same state ----

function convertForm(from, datum) {
  for (const id of ["t", "p", "value", "step-target", "step-supply"]) {
    const e = $(id);
    if (e.disabled && e.value.trim() === "") continue;
    // What the field meant in the units it was typed in.
    const si = fieldSi(id, from, datum);
    if (si !== null) setField(id, si);
  }
  $("units").dataset.was = units();
  $("ip-datum").dataset.was = $("ip-datum").value;
  $("ip-datum").disabled = units() !== "ip";
  relabel();
  showSteps();
  compute("push");
}
function switchUnits() { convertForm($("units").dataset.was || "si", $("ip-datum").dataset.was); }
function switchDatum() { convertForm(units(), $("ip-datum").dataset.was); }

// ---- export and copy ----

function csvField(v) {
  const s = v === null || v === undefined ? "" : String(v);
  return /[",\n\r]/.test(s) ? '"' + s.replace(/"/g, '""') + '"' : s;
}
function dataAddress(type, text) { return "data:" + type + ";charset=utf-8," + encodeURIComponent(text); }

function exportState() {
  const json = current ? current.json : null;
  for (const id of ["state-csv", "state-json", "copy-state"]) $(id).hidden = !json;
  if (!json) return;
  const rows = stateRows(json);
  const header = rows.map((r) => r.key).concat(["notes"]);
  const values = rows.map((r) => r.value).concat([(json.notes || []).map((n) => n.key).join(";")]);
  $("state-csv").href = dataAddress("text/csv", header.map(csvField).join(",") + "\n" +
                                    values.map(csvField).join(",") + "\n");
  $("state-json").href = dataAddress("application/json", JSON.stringify(json, null, 2) + "\n");
}

// The process: one row per state, its step and balance beside it.
function exportProcess() {
  if (!steps.length) return;
  const keys = [];
  const states = steps.map((s) => (s.json ? s.json.outlet : null));
  for (const st of states)
    if (st) for (const k of Object.keys(st.state)) if (!keys.includes(k)) keys.push(k);
  const lines = [["state", "step", "t_C", "x_g_per_kg"].concat(keys).map(csvField).join(",")];
  steps.forEach((s, i) => {
    const st = states[i];
    lines.push([String.fromCharCode(65 + i), s.label, s.t, s.x]
      .concat(keys.map((k) => (st ? st.state[k] : ""))).map(csvField).join(","));
  });
  $("process-csv").href = dataAddress("text/csv", lines.join("\n") + "\n");
  const whole = steps.map((s, i) => ({state: String.fromCharCode(65 + i), t_C: s.t, x_g_per_kg: s.x,
                                      step: s.label || null, result: s.json}));
  $("process-json").href = dataAddress("application/json", JSON.stringify(whole, null, 2) + "\n");
}

// The table as tab-separated lines, for a spreadsheet.
async function copyState() {
  const text = Array.from($("quantities").tBodies[0].rows)
    .map((r) => Array.from(r.cells).map((c) => c.textContent).join("\t")).join("\n") + "\n";
  document.body.dataset.copied = text;
  try {
    await navigator.clipboard.writeText(text);
    showNotice("the table is copied");
  } catch (e) {
    const area = document.createElement("textarea");
    area.value = text;
    document.body.appendChild(area);
    area.select();
    const ok = document.execCommand("copy");
    area.remove();
    showNotice(ok ? "the table is copied" : "the browser did not allow copying");
  }
}

// ---- start ----

async function start() {
  try {
    const list = JSON.parse(await api("/api/list", []));
    for (const s of list.substances || list) {
      for (const [id, fits] of [["gas", s.role !== "vapour"], ["vapour", s.role !== "carrier"]]) {
        if (!fits) continue;
        const o = document.createElement("option");
        o.value = o.textContent = s.name;
        $(id).appendChild(o);
      }
    }
    $("gas").value = "air";
    $("vapour").value = "water";
    const options = JSON.parse(await api("/api/options", []));
    for (const input of options.inputs) {
      inputs[input.name] = input;
      if (!input.humidity) continue;
      for (const id of ["first", "measure"]) {
        const o = document.createElement("option");
        o.value = input.name;
        o.textContent = input.label;
        $(id).appendChild(o);
      }
    }
    inputs.altitude = options.altitude;
    standardPressure = options.standard_pressure_bar;
    for (const q of options.quantities)
      q.keys.forEach((k, i) => { labels[k] = q.label; keyUnits[k] = q.units[i]; });
    for (const input of options.inputs)
      input.keys.forEach((k, i) => {
        labels[k] = input.label;
        keyUnits[k] = input.units[i ? "ip" : "si"];
      });
    for (const [path, e] of Object.entries(options)) if (path.startsWith("/api/")) endpoints[path] = e;
    for (const u of options.flow_units) {
      const o = document.createElement("option");
      o.value = o.textContent = u;
      $("flow-unit").appendChild(o);
    }
    for (const o of Array.from($("step-kind").options))
      if (o.value !== "state" && !options["/api/process/" + o.value]) o.remove();
  } catch (e) {
    showError(e.message);
  }
  $("measure").value = "rh";
  $("units").dataset.was = units();
  relabel();
  $("state-form").addEventListener("submit", (e) => { e.preventDefault(); compute("push"); });
  for (const id of ["gas", "vapour"])
    $(id).addEventListener("change", () => {
      if (steps.length) {
        clearSteps("the process was cleared: its states were of another gas");
        showSteps();
      }
      compute("push");
    });
  $("units").addEventListener("change", switchUnits);
  $("ip-datum").addEventListener("change", switchDatum);
  $("measure").addEventListener("change", () => {
    delete $("value").dataset.shown;
    relabel();
  });
  $("first").addEventListener("change", () => {
    delete $("t").dataset.shown;
    relabel();
  });
  $("p-kind").addEventListener("change", () => {
    delete $("p").dataset.shown;
    $("p").value = pressureName() === "altitude" ? "0" : shown(toUnits("p", standardPressure, units()));
    relabel();
  });
  $("chart").addEventListener("click", chartClick);
  $("add-step").addEventListener("click", addStep);
  $("step-kind").addEventListener("change", () => {
    delete $("step-target").dataset.shown;
    delete $("step-supply").dataset.shown;
    const option = $("step-kind").selectedOptions[0];
    if (option.dataset.supply && !$("step-supply").value.trim())
      $("step-supply").value = option.dataset.supply === "steam"
        ? shown(toUnits("p", 1, units())) : shown(toUnits("t", 15, units()));
    relabel();
  });
  $("clear-steps").addEventListener("click", async () => {
    clearSteps("");
    await drawChart();
    remember("push");
    ready();
  });
  $("copy-state").addEventListener("click", copyState);
  window.addEventListener("popstate", restore);
  await restore();
}

document.addEventListener("DOMContentLoaded", start);
