"use strict";
// The page of humidgas serve: every number comes from the server's API,
// which answers what the calculator prints.

const UNITS = [  // key suffix, unit shown; longest first where one ends another
  ["_mg_per_Nm3_dry", "mg/Nm³ dry"], ["_J_per_kg_K", "J/(kg·K)"], ["_kJ_per_kg_K", "kJ/(kg·K)"],
  ["_Btu_per_lb_F", "Btu/(lb·°F)"], ["_Btu_per_h_ft_F", "Btu/(h·ft·°F)"], ["_kJ_per_kg", "kJ/kg"],
  ["_J_per_kg", "J/kg"], ["_Btu_per_lb", "Btu/lb"], ["_g_per_kg", "g/kg"], ["_gr_per_lb", "gr/lb"],
  ["_kg_per_m3", "kg/m³"], ["_lb_per_ft3", "lb/ft³"], ["_m3_per_kg", "m³/kg"],
  ["_ft3_per_lb", "ft³/lb"], ["_mg_per_m3", "mg/m³"], ["_W_per_m_K", "W/(m·K)"],
  ["_lb_per_ft_h", "lb/(ft·h)"], ["_Pa_s", "Pa·s"], ["_kPa", "kPa"], ["_psia", "psia"],
  ["_bar", "bar"], ["_percent", "%"], ["_ppmv", "ppmv"], ["_C", "°C"], ["_F", "°F"],
];
// The unit of each input in each system ({si: {t: "°C", ...}, ip: {...}}),
// as /api/options lists the inputs.
let inputUnits = {si: {}, ip: {}};

const $ = (id) => document.getElementById(id);
let steps = [];       // the process: states in °C and g/kg
let current = null;   // the state shown: {t, x} in °C and g/kg

function splitKey(key) {
  for (const [suffix, unit] of UNITS)
    if (key.endsWith(suffix)) return [key.slice(0, -suffix.length).replace(/_/g, " "), unit];
  return [key.replace(/_/g, " "), ""];
}

function shown(v) {
  if (typeof v !== "number") return String(v);
  if (v === 0) return "0";
  const a = Math.abs(v);
  const text = a >= 1e-4 && a < 1e9 ? v.toPrecision(6) : v.toExponential(5);
  return text.includes("e") ? text.replace(/\.?0+e/, "e") : text.replace(/\.?0+$/, "");
}

function query(params) {
  const q = new URLSearchParams();
  for (const [k, v] of params) q.append(k, v);
  return q.toString();
}

async function api(path, params) {
  const res = await fetch(path + "?" + query(params));
  const text = await res.text();
  if (!res.ok) {
    let message = text;
    try { message = JSON.parse(text).error; } catch (e) { /* not JSON */ }
    throw new Error(message);
  }
  return text;
}

function showError(message) {
  $("error").textContent = message || "";
  $("error").hidden = !message;
}

function baseParams() {
  const params = [["gas", $("gas").value], ["vapour", $("vapour").value],
                  ["units", $("units").value]];
  // The datum is one of IP enthalpies only.
  if ($("units").value === "ip") params.push(["ip_datum", $("ip-datum").value]);
  return params;
}

function stateParams() {
  return baseParams().concat([["t", $("t").value.trim()], ["p", $("p").value.trim()],
                              [$("measure").value, $("value").value.trim()]]);
}

function relabel() {
  const u = inputUnits[$("units").value];
  $("t-label").textContent = "Dry bulb, " + u.t;
  $("p-label").textContent = "Pressure, " + u.p;
  $("value-label").textContent = "Value, " + u[$("measure").value];
}

// °C and g/kg to the units shown, and back.
function toShown(t, x) {
  return $("units").value === "ip" ? [t * 1.8 + 32, x * 7] : [t, x];
}
function fromShown(t, x) {
  return $("units").value === "ip" ? [(t - 32) / 1.8, x / 7] : [t, x];
}

function showState(json) {
  const body = $("quantities").tBodies[0];
  body.replaceChildren();
  const add = (key, value, reason) => {
    const [name, unit] = splitKey(key);
    const row = body.insertRow();
    row.dataset.key = key;
    row.insertCell().textContent = name;
    const cell = row.insertCell();
    cell.className = "value";
    cell.textContent = value === null ? "—" : shown(value);
    if (value === null && reason) cell.title = reason;
    row.insertCell().textContent = value === null ? (reason || "") : unit;
  };
  for (const [key, value] of Object.entries(json.inputs)) add("input " + key, value);
  for (const [key, value] of Object.entries(json.state))
    if (!key.endsWith("_reason")) add(key, value, json.state[key + "_reason"]);
  const notes = $("notes");
  notes.replaceChildren();
  for (const n of json.notes || []) {
    const li = document.createElement("li");
    li.dataset.key = n.key;
    li.textContent = n.text;
    notes.appendChild(li);
  }
  const s = json.state;
  const t = json.inputs.t_C !== undefined ? json.inputs.t_C : json.inputs.t_F;
  const x = s.absolute_humidity_g_per_kg !== undefined ? s.absolute_humidity_g_per_kg
                                                       : s.absolute_humidity_gr_per_lb;
  const [tc, xc] = fromShown(t, x);
  current = {t: tc, x: xc};
}

async function drawChart() {
  const params = baseParams().concat([["p", $("p").value.trim()]]);
  const points = steps.length ? steps : (current ? [current] : []);
  for (const pt of points) {
    const [t, x] = toShown(pt.t, pt.x);
    params.push(["point", t + ",x=" + x]);
  }
  if (steps.length >= 2) params.push(["process", "1"]);
  try {
    const svg = await api("/api/chart", params);
    $("chart").innerHTML = svg;
  } catch (e) {
    showError(e.message);
  }
}

async function compute() {
  try {
    const json = JSON.parse(await api("/api/state", stateParams()));
    showError("");
    showState(json);
  } catch (e) {
    showError(e.message);
    $("quantities").tBodies[0].replaceChildren();
    $("notes").replaceChildren();
    current = null;
  }
  await drawChart();
  document.body.dataset.ready = String(Number(document.body.dataset.ready || 0) + 1);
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
  const [t, x] = toShown(tlo + ft * (thi - tlo), xlo + fh * (xhi - xlo));
  $("t").value = shown(t);
  $("measure").value = "x";
  $("value").value = shown(x);
  relabel();
  compute();
}

function showSteps() {
  const list = $("steps");
  list.replaceChildren();
  steps.forEach((s, i) => {
    const li = document.createElement("li");
    const [t, x] = toShown(s.t, s.x);
    const u = inputUnits[$("units").value];
    li.textContent = String.fromCharCode(65 + i) + ": " + shown(t) + " " + u.t + ", " +
                     shown(x) + " " + u.x + (s.how ? " (" + s.how + ")" : "");
    list.appendChild(li);
  });
}

// The balance of a process step, as its JSON names it ("duty_kJ_per_kg").
function balance(json) {
  const parts = [];
  for (const [key, value] of Object.entries(json)) {
    if (typeof value !== "number" || !/^(duty|condensate|evaporated)/.test(key)) continue;
    const [name, unit] = splitKey(key);
    parts.push(name + " " + shown(value) + " " + unit);
  }
  return parts.join(", ");
}

// The last state taken through a process command: its outlet becomes the
// state shown and the next point.
async function processStep(option) {
  const last = steps[steps.length - 1];
  const [t, x] = toShown(last.t, last.x);
  const target = $("step-target").value.trim();
  const params = baseParams().concat([["t", String(t)], ["p", $("p").value.trim()],
                                      ["x", String(x)], [option.dataset.param, target]]);
  const json = JSON.parse(await api("/api/process/" + option.value, params));
  showError("");
  showState(json.outlet);
  const [ts] = toShown(current.t, current.x);
  $("t").value = shown(ts);
  $("measure").value = "x";
  $("value").value = shown(toShown(current.t, current.x)[1]);
  relabel();
  const how = option.textContent.replace(/ a dry bulb| a relative humidity, %/, "") + " " + target;
  const sums = balance(json);
  return Object.assign({}, current, {how: sums ? how + ": " + sums : how});
}

async function addStep() {
  const option = $("step-kind").selectedOptions[0];
  if (steps.length >= 26) return showError("a process has at most 26 states (A to Z)");
  try {
    if (option.value === "state" || steps.length === 0) {
      if (!current) return;
      steps.push(current);
    } else {
      steps.push(await processStep(option));
    }
  } catch (e) {
    showError(e.message);
    return;
  }
  showSteps();
  await drawChart();
  document.body.dataset.steps = String(steps.length);
}

async function start() {
  try {
    const list = JSON.parse(await api("/api/list", []));
    const substances = list.substances || list;
    for (const s of substances) {
      const name = s.name;
      for (const [id, fits] of [["gas", s.role !== "vapour"], ["vapour", s.role !== "carrier"]]) {
        if (!fits) continue;
        const o = document.createElement("option");
        o.value = o.textContent = name;
        $(id).appendChild(o);
      }
    }
  } catch (e) {
    showError(e.message);
  }
  $("gas").value = "air";
  $("vapour").value = "water";
  // The inputs and the process commands this server has.
  let options = {};
  try {
    options = JSON.parse(await api("/api/options", []));
    for (const input of options.inputs) {
      for (const system of ["si", "ip"]) inputUnits[system][input.name] = input.units[system];
      if (!input.humidity) continue;
      const o = document.createElement("option");
      o.value = input.name;
      o.textContent = input.label;
      $("measure").appendChild(o);
    }
    for (const o of Array.from($("step-kind").options))
      if (o.value !== "state" && !options["/api/process/" + o.value]) o.remove();
  } catch (e) {
    showError(e.message);
  }
  relabel();
  $("state-form").addEventListener("submit", (e) => { e.preventDefault(); compute(); });
  for (const id of ["gas", "vapour", "ip-datum"]) $(id).addEventListener("change", compute);
  $("units").addEventListener("change", () => {
    // The inputs stay as typed; the state is computed afresh in the new units.
    $("ip-datum").disabled = $("units").value !== "ip";
    relabel();
    showSteps();
    compute();
  });
  $("measure").addEventListener("change", relabel);
  $("chart").addEventListener("click", chartClick);
  $("add-step").addEventListener("click", addStep);
  $("step-kind").addEventListener("change", () => {
    $("step-target").disabled = $("step-kind").value === "state";
  });
  $("clear-steps").addEventListener("click", () => { steps = []; showSteps(); drawChart(); });
  await compute();
}

document.addEventListener("DOMContentLoaded", start);
