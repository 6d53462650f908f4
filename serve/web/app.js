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
let flowUnits = {};        // each spelling the calculator reads, lower case: its unit's name
let flowProblem = "";      // a flow of a link whose unit the calculator does not read
let vapours = {};          // each vapour by name, from /api/list

// The process: [{t, x, p, op, json, state}], t, x and p in °C, g/kg and bar;
// json the step's answer (none for a state), state the state's.
let steps = [];
// States a process holds, A to Z; the chart shows as many.
const MAX_STATES = 26;
let current = null;  // the state shown: {t, x, json}, or null after a refusal


function shown(v) {
  if (typeof v !== "number") return String(v);
  if (v === 0) return "0";
  const a = Math.abs(v);
  const text = a >= 1e-4 && a < 1e9 ? v.toPrecision(6) : v.toExponential(5);
  return text.includes("e") ? text.replace(/\.?0+e/, "e") : text.replace(/\.?0+$/, "");
}

function units() { return $("units").value; }

// Two numbers of one state, each read back through its own text: a float
// parsed from a link may differ from the one computed in its last bits.
function same(a, b) { return Math.abs(a - b) <= 1e-12 * Math.max(1, Math.abs(a), Math.abs(b)); }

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

// A flow as the calculator reads it ("10000cfm", "5 Nm3/h"): its number and
// its unit's name; none for an empty text.
// @throws Error naming what is accepted for a unit the calculator does not read.
function parseFlow(text) {
  text = text.trim();
  if (text === "") return null;
  const lower = text.toLowerCase();
  let unit = null, longest = 0;
  for (const [spelling, name] of Object.entries(flowUnits))
    if (spelling.length > longest && lower.endsWith(spelling)) {
      unit = name;
      longest = spelling.length;
    }
  if (!unit)
    throw new Error("Flow: \"" + text + "\" has no unit the calculator reads; give a number and " +
                    "one of " + Object.values(flowUnits).filter((u, i, a) => a.indexOf(u) === i)
                      .join(", ") + " (cfm: ft3/min)");
  return {number: text.slice(0, text.length - longest).trim(), unit: unit};
}

function flowText() {
  if (flowProblem) throw new Error(flowProblem);
  const text = $("flow").value.trim();
  if (text === "") return null;
  if (!Number.isFinite(Number(text)) || Number(text) <= 0)
    throw new Error("Flow: give a number above 0, in " + $("flow-unit").value + ", or leave it empty");
  return text + $("flow-unit").value;
}

// ---- the state ----

// The vapour's own words for a humidifier's supply: steam and water for
// water, else the vapour's and its liquid's.
function supplyWords() {
  const name = $("vapour").value;
  const v = vapours[name];
  const water = !v || name === "water" || name === "steam";
  return water ? {steam: "steam", water: "water", steamVerb: "humidify with steam to",
                  waterVerb: "humidify with a water spray to", steamLabel: "Steam",
                  waterLabel: "Water", steamOption: "humidify with steam to",
                  waterOption: "humidify with a water spray to"}
    : {steam: name + " vapour", water: "liquid " + name, steamVerb: "add " + name + " vapour to",
       waterVerb: "spray liquid " + name + " to", steamLabel: cap(name) + " vapour",
       waterLabel: "Liquid " + name, steamOption: "add saturated " + name + " vapour to",
       waterOption: "spray liquid " + name + " to"};
}

function relabelSteps() {
  const w = supplyWords();
  for (const o of $("step-kind").options) {
    if (!o.dataset.supply) continue;
    if (!o.dataset.what) o.dataset.what = o.textContent.replace(/^.* to /, "");
    const steam = o.dataset.supply === "steam";
    o.textContent = (steam ? w.steamOption : w.waterOption) + " " + o.dataset.what;
    o.dataset.verb = steam ? w.steamVerb : w.waterVerb;
  }
}

function relabel() {
  relabelSteps();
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
  const w = supplyWords();
  $("supply-label").textContent = option.dataset.supply === "steam"
    ? w.steamLabel + ", " + unitOf("p") + " absolute, saturated"
    : option.dataset.supply === "water" ? w.waterLabel + ", " + unitOf("t")
                                        : cap(w.steam) + " or " + w.water;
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

// The decimals a wet bulb is good to: the class's bisection stops once its
// humidity is within 0.001 g/kg, which at the slope of the saturation
// humidity (Clausius-Clapeyron at the dry bulb, an upper bound of the slope
// at the wet bulb below it) is this far in temperature; its digits stop above it.
function wetBulbDecimals(json) {
  const ip = json.units === "ip";
  const s = json.state, v = json.vapour || {};
  const t = fromUnits("t", ip ? json.inputs.t_F : json.inputs.t_C, ip ? "ip" : "si");
  const xs = fromUnits("x", ip ? s.saturation_humidity_gr_per_lb : s.saturation_humidity_g_per_kg,
                       ip ? "ip" : "si");
  const latent = typeof v.latent_heat_J_per_kg === "number" ? v.latent_heat_J_per_kg
                                                            : v.latent_heat_Btu_per_lb * 2326;
  const m = v.molecular_weight_kg_per_kmol;
  if (![t, xs, latent, m].every((n) => typeof n === "number" && Number.isFinite(n)) || !(xs > 0))
    return null;
  const kelvin = t + 273.15;
  const slope = xs * latent * m / (8314.46 * kelvin * kelvin);  // g/kg per K
  const tolerance = (0.001 / slope) * (ip ? 1.8 : 1);
  if (!(tolerance > 0) || !Number.isFinite(tolerance)) return 0;
  return Math.max(0, Math.min(6, Math.floor(-Math.log10(tolerance))));
}

function valueText(key, value, json) {
  if (value === null) return "—";
  if (/^wet_bulb_temperature_/.test(key)) {
    const decimals = wetBulbDecimals(json);
    if (decimals !== null) return value.toFixed(decimals);
  }
  return shown(value);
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
    cell.textContent = valueText(r.key, r.value, json);
    if (/^wet_bulb_temperature_/.test(r.key) && r.value !== null)
      cell.title = shown(r.value) + ", as the class's bisection leaves it: good to the digits shown";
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
  // not the process's last, stands apart while the chart has room for it.
  const points = steps.slice();
  const kinds = steps.slice(1).map((s) => (s.op.kind === "state" ? "line" : s.op.kind));
  const last = steps[steps.length - 1];
  if (current && points.length < MAX_STATES &&
      !(last && same(last.t, current.t) && same(last.x, current.x) && same(last.p, current.p))) {
    points.push(current);
    kinds.push("none");
  }
  // A state at another pressure than the chart's is drawn at its own.
  for (const pt of points) {
    const [t, x] = [toUnits("t", pt.t, units()), toUnits("x", pt.x, units())];
    let text = t + ",x=" + x;
    if (typeof pressure === "number" && typeof pt.p === "number" && !same(pt.p, pressure))
      text += ",p=" + toUnits("p", pt.p, units());
    params.push(["point", text]);
  }
  if (points.length >= 2 && steps.length >= 1) params.push(["process", "1"], ["steps", kinds.join(",")]);
  let svg = "";
  try {
    svg = await api("/api/chart", params);
  } catch (e) {
    // A point the chart cannot draw, by the state's letter.
    const texts = params.filter(([k]) => k === "point").map(([, v]) => v);
    const m = /^--point ([^:]*): /.exec(e.message);
    const i = m ? texts.indexOf(m[1]) : -1;
    const message = i < 0 ? e.message
      : (i < steps.length ? "state " + String.fromCharCode(65 + i) + " of the process"
                          : "the state shown") + " cannot be drawn on the chart at " +
        shown(toUnits("p", pressure, units())) + " " + unitOf("p") + ": " +
        e.message.slice(m[0].length);
    if (mine === chartRequest) showError(message);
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

// The state in the form and the chart; `problem` (what stopped a process
// read back) is shown unless the state itself is refused.
async function compute(how, problem) {
  await computeState();
  if (problem && !$("error").textContent) showError(problem);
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
    const w = supplyWords();
    words += ", " + (option.dataset.supply === "steam" ? w.steam : w.water) + " at " +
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
    if (m && m[1] === "supply") m[1] = json.supply === "vapour" ? supplyWords().steam : supplyWords().water;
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

// A step's refusal in the form's words: a message that names no option is
// about the step's target.
function stepRefusal(message) {
  const m = /^(heat|cool|saturate|compress|humidify|mix)( to [\w ]+)?: /.exec(message);
  return m ? $("target-label").textContent + ": " + message.slice(m[0].length) : message;
}

// The last state taken through a process command: its outlet becomes the
// state shown and the next point. The form is left as it was.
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
  let json;
  try {
    json = JSON.parse(await api("/api/process/" + op.kind, params));
  } catch (e) {
    throw new Error(stepRefusal(e.message));
  }
  const s = stateOf(json.outlet);
  return {t: s.t, x: s.x, p: s.p, op: op, json: json, state: json.outlet};
}

// A state's t, x and p in °C, g/kg and bar from its answer.
function stateOf(json) {
  const ip = json.units === "ip";
  const system = ip ? "ip" : "si";
  return {t: fromUnits("t", ip ? json.inputs.t_F : json.inputs.t_C, system),
          x: fromUnits("x", ip ? json.state.absolute_humidity_gr_per_lb
                               : json.state.absolute_humidity_g_per_kg, system),
          p: fromUnits("p", ip ? json.inputs.p_psia : json.inputs.p_bar, system)};
}

// A state of the process given by its t, x and p, with its answer in the
// units shown.
async function stateStep(t, x, p) {
  const json = JSON.parse(await api("/api/state", baseParams().concat([
    ["t", String(toUnits("t", t, units()))], ["p", String(toUnits("p", p, units()))],
    ["x", String(toUnits("x", x, units()))]])));
  return {t: t, x: x, p: p, op: {kind: "state", t: t, x: x, p: p}, json: null, state: json};
}

// The steps of `ops` run again from the first, in the units shown; the
// state shown and the form stay. Returns what stopped them, or "".
async function runOps(ops) {
  const kept = current;
  const known = ops.slice(0, MAX_STATES);
  steps = [];
  let problem = ops.length > MAX_STATES
    ? "a process has at most " + MAX_STATES + " states (A to Z): the states after Z were left out"
    : "";
  for (let i = 0; i < known.length; ++i) {
    const op = known[i];
    const name = String.fromCharCode(65 + i);
    try {
      if (op.kind === "state") {
        if (![op.t, op.x, op.p].every(Number.isFinite))
          throw new Error("its t, x and p are not three numbers");
        steps.push(await stateStep(op.t, op.x, op.p));
      } else if (!steps.length) {
        throw new Error("a process starts at a state, not at a step");
      } else if (!stepOption(op) || !Number.isFinite(op.target)) {
        throw new Error("it is not a step the page knows");
      } else {
        steps.push(await runStep(op));
      }
    } catch (e) {
      // A flow refused is said once, before.
      problem = "state " + name + " of the process (" + describeOp(op) + ") was not drawn, " +
                "nor any after it" + (e.message === flowProblem ? "" : ": " + e.message);
      break;
    }
  }
  current = kept;
  return problem;
}

// An operation as its words, for a message.
function describeOp(op) {
  if (op.kind === "state") return "a state";
  return stepOption(op) && Number.isFinite(op.target) ? stepWords(op) : "\"" + op.text + "\"";
}

async function addStep() {
  const option = $("step-kind").selectedOptions[0];
  try {
    if (steps.length >= MAX_STATES)
      throw new Error("a process has at most " + MAX_STATES + " states (A to Z)");
    if (option.value === "state") {
      await computeState();
      if (!current) throw new Error($("error").textContent || "no state to add");
      steps.push(await stateStep(current.t, current.x, current.p));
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
        steps.push(await stateStep(current.t, current.x, current.p));
      }
      const next = await runStep(op);
      steps.push(next);
      // Its outlet is the state shown, and the form's.
      showState(next.state);
      $("first").value = "t";
      $("p-kind").value = "p";
      $("measure").value = "x";
      relabel();
      setField("t", next.t);
      setField("p", next.p);
      setField("value", next.x);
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

// A step's words and its balance, in the units shown.
function stepLabel(s) {
  if (!s.json) return "";
  const sums = balance(s.json);
  const words = stepWords(s.op);
  return sums ? words + ": " + sums : words;
}

function showSteps() {
  const list = $("steps");
  list.replaceChildren();
  steps.forEach((s, i) => {
    const li = document.createElement("li");
    const u = units();
    const label = stepLabel(s);
    li.textContent = String.fromCharCode(65 + i) + ": " + shown(toUnits("t", s.t, u)) + " " +
                     unitOf("t") + ", " + shown(toUnits("x", s.x, u)) + " " + unitOf("x") +
                     (label ? " (" + label + ")" : "");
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

// The form and the process from the address; the steps are run again, and
// what stops them is said.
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
  flowProblem = "";
  $("flow").value = "";
  if (q.has("flow")) {
    try {
      const flow = parseFlow(q.get("flow"));
      if (flow) {
        $("flow").value = flow.number;
        $("flow-unit").value = flow.unit;
      }
    } catch (e) {
      // Kept as given, and refused whenever a flow is asked for.
      $("flow").value = q.get("flow");
      flowProblem = e.message;
    }
  }
  $("units").dataset.was = units();
  relabel();
  const ops = q.getAll("step").map((text) => {
    const [kind, a, b, c, d] = text.split(":");
    if (kind === "state") return {kind: kind, t: Number(a), x: Number(b), p: Number(c), text: text};
    const op = {kind: kind, param: a, target: Number(b), text: text};
    if (c) {
      op.supplyKind = c;
      op.supply = Number(d);
    }
    return op;
  });
  let problem = await runOps(ops);
  if (flowProblem) problem = problem ? flowProblem + "; " + problem : flowProblem;
  showSteps();
  showNotice("");
  await compute("replace", problem);
}

// ---- switching units: the form keeps the same state ----

async function convertForm(from, datum) {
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
  // The process's answers again, in the units now shown.
  const problem = await runOps(steps.map((s) => s.op));
  showSteps();
  await compute("push", problem);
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

// The numbers of a step's answer, each under its key: its balance and coil.
function stepNumbers(json) {
  const out = {};
  if (!json) return out;
  for (const [k, v] of Object.entries(json))
    if (typeof v === "number" || v === null) out[k] = v;
  return out;
}

// The process: one row per state, one column per quantity, in the keys and
// units of the API's answers: the state's inputs and properties, then the
// numbers of the step that led to it (empty for a state given as such).
function exportProcess() {
  if (!steps.length) return;
  const stateKeys = [], stepKeys = [];
  const add = (list, k) => { if (!list.includes(k)) list.push(k); };
  for (const s of steps) {
    for (const k of Object.keys(s.state.inputs)) add(stateKeys, k);
    for (const k of Object.keys(s.state.state)) add(stateKeys, k);
    for (const k of Object.keys(stepNumbers(s.json))) add(stepKeys, k);
  }
  const header = ["state", "step"].concat(stateKeys, stepKeys, ["notes"]);
  const lines = [header.map(csvField).join(",")];
  steps.forEach((s, i) => {
    const numbers = stepNumbers(s.json);
    const value = (k) => (k in s.state.inputs ? s.state.inputs[k] : s.state.state[k]);
    const notes = (s.state.notes || []).map((n) => n.key)
      .concat(s.json ? (s.json.notes || []).map((n) => (typeof n === "string" ? n : n.key)) : []);
    lines.push([String.fromCharCode(65 + i), s.json ? s.json.step : "state"]
      .concat(stateKeys.map(value), stepKeys.map((k) => numbers[k]),
              [notes.filter((n, j, a) => a.indexOf(n) === j).join(";")])
      .map(csvField).join(","));
  });
  $("process-csv").href = dataAddress("text/csv", lines.join("\n") + "\n");
  const whole = steps.map((s, i) => ({state: String.fromCharCode(65 + i),
                                      step: stepLabel(s) || null, properties: s.state,
                                      result: s.json}));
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
      if (s.role !== "carrier") vapours[s.name] = s;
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
    // Every spelling the calculator reads, so that a link's flow is read
    // as the calculator reads it.
    (options.flow_unit_spellings || options.flow_units.map((u) => [u])).forEach((all, i) => {
      for (const spelling of all) flowUnits[spelling.toLowerCase()] = options.flow_units[i];
    });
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
      relabel();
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
  for (const id of ["flow", "flow-unit"])
    $(id).addEventListener(id === "flow" ? "input" : "change", () => { flowProblem = ""; });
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
