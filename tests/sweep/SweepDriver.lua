-- The sweep's driver: every member of one bound class, called with hostile argument tuples and with
-- callbacks that re-enter their caller. The host sets `SweepClasses` (the registry, described) and the
-- native helpers in `SweepProbe`, then calls Setup(class) and Run(i) for i = 1, 2, ... until Run answers
-- false. Each call is one pcall: a Lua error is a pass; the host's referee watches for everything else.
local P = SweepProbe
local classes = SweepClasses
local unpack, select, pcall, type, tostring = unpack, select, pcall, type, tostring
local format, rep, concat = string.format, string.rep, table.concat

local D = {}

local BIG = rep("x", 2 ^ 20)
local budget = 0      -- re-entries left in the present call or frame
local depth = 0       -- nesting of re-entries
local moduleCalls = 0
local reentries = 0   -- callbacks and module methods that re-entered
local asked = {}      -- module method name -> times asked
local pools = {}      -- class name -> instances seen (live or not), the newest kept
local kPool = 8
local dead = {}       -- class name -> a destroyed instance
local ReenterObject   -- defined below: every method of an object, called with typical arguments
local target          -- the description of the class under test
local plan            -- the calls of the class under test, made on first need

-- Results that callbacks and script modules give back, in turn.
local results = {n = 12, nil, true, false, 0, -1, 0 / 0, math.huge, 2 ^ 31, 1e30, "", BIG, {}}
local resultAt = 0
local function NextResult()
  resultAt = resultAt % results.n + 1
  return results[resultAt]
end

local function Path(name)
  local t = _G
  for part in name:gmatch("[^.]+") do
    if type(t) ~= "table" then return nil end
    t = rawget(t, part)
  end
  return t
end

-- Ancestry of a class, itself first.
local function Lineage(name)
  local out = {}
  while name ~= nil and classes[name] ~= nil do
    out[#out + 1] = classes[name]
    name = classes[name].base
  end
  return out
end

local function IsA(name, base)
  for _, c in ipairs(Lineage(name)) do
    if c.name == base then return true end
  end
  return false
end

local function Remember(value)
  local name = P.ClassOf(value)
  if name == nil then return end
  local pool = pools[name] or {n = 0}
  pools[name] = pool
  for i = 1, #pool do
    if pool[i] == value then return end
  end
  -- Objects made with hostile arguments replace older ones in turn, so later members meet them.
  pool.n = pool.n % kPool + 1
  pool[pool.n] = value
end

-- Live instances of the class (or of classes derived from it).
local function LiveAll(name)
  local out = {}
  for cname, pool in pairs(pools) do
    if cname == name or IsA(cname, name) then
      for i = 1, #pool do
        if P.IsLive(pool[i]) then out[#out + 1] = pool[i] end
      end
    end
  end
  return out
end

local ValueTypes = {
  Vector2 = function() return Vector2.New(1, 1) end,
  Vector3 = function() return Vector3.New(1, 1, 1) end,
  Vector4 = function() return Vector4.New(1, 1, 1, 1) end,
  Quaternion = function() return Quaternion.New(0, 0, 0, 1) end,
  Color = function() return Color.New(1, 1, 1, 1) end,
  Rect = function() return Rect.New(0, 0, 1, 1) end,
}

-- What puts an object of some classes into working order, as a scene and its scripts would: then their
-- builds run, and ask their scripts what the sweep's modules answer (and re-enter them from).
-- The arguments each class's methods take in working order, and the calls that set an object up.
-- `worst` is the largest set-up the caps accept: it has to fit the time limit and the allocation cap too.
local Scenarios = {
  Terrian = {
    args = {Initiate = {2, 100, 100, 4, 40, 2, 2, 20, 20, 2, 0.3, 0.5}, SetScale = {1, 40, 40}, MoveTo = {44, 44}},
    setup = {"Initiate", "SetScale", "ActiveGrids"},
    worst = {Initiate = {1, 2000, 2000, 4, 40, 0.1, 2, 256, 256, 1, 0.3, 0.5}, SetScale = {1, 40, 40}},
  },
  MyTerrian = {
    args = {Initiate = {2, 100, 100, {20, 60}, 2, 0, 20, 20, 2, 0.5, 0.01, 1}, SetScale = {1, 40, 40}, MoveTo = {44, 44}},
    setup = {"Initiate", "SetScale", "ActiveGrids"},
    worst = {Initiate = {1, 2000, 2000, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170,
                                          180, 190, 200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 300, 310, 320},
                         0.1, 0, 256, 256, 1, 0.5, 0.01, 64}, SetScale = {1, 40, 40}},
  },
  TDTerrain = {args = {Initiate = {20, 20}, MoveTo = {0, 0}}, setup = {"Initiate", "ActiveGrids"}},
}

local function ScenarioOf(name)
  for _, c in ipairs(name and Lineage(name) or {}) do
    if Scenarios[c.name] then return Scenarios[c.name] end
  end
  return nil
end

local function Warm(v)
  local scenario = ScenarioOf(P.ClassOf(v))
  if scenario == nil then return end
  local kept = budget
  budget = 0
  for _, m in ipairs(scenario.setup) do pcall(function() v[m](v, unpack(scenario.args[m] or {})) end) end
  budget = kept
end

-- A live instance of the class (or of a class derived from it), made when none is known.
local Typical
local function Live(name, making)
  if ValueTypes[name] then return ValueTypes[name]() end
  for cname, pool in pairs(pools) do
    if cname == name or IsA(cname, name) then
      for _, v in ipairs(pool) do
        if P.IsLive(v) then return v end
      end
    end
  end
  if making then return nil end
  -- Making a component runs its creation event, which may raise.
  local okMade, made = pcall(P.Make, name)
  if okMade and made ~= nil then
    Remember(made)
    Warm(made)
    return made
  end
  local cls = Path(name)
  local c = classes[name]
  if type(cls) == "table" and c ~= nil and c.ctor ~= nil then
    local args = {}
    for i, p in ipairs(c.ctor) do args[i] = Typical(p, nil, true) end
    local ok, v = pcall(cls.New, unpack(args, 1, #c.ctor))
    if ok and v ~= nil then
      Remember(v)
      return v
    end
  end
  if type(cls) == "table" then
    local ok, v = pcall(function() return cls.Instance end)
    if ok and v ~= nil and P.ClassOf(v) ~= nil then
      Remember(v)
      return v
    end
  end
  return nil
end

local function Dead(name)
  if dead[name] == nil then
    local ok, v = pcall(P.MakeDestroyed, name)
    dead[name] = ok and v or false
  end
  return dead[name] or nil
end

local function Describe(v)
  local t = type(v)
  if t == "nil" then return "nil" end
  if t == "number" then
    if v ~= v then return "nan" end
    if v == math.huge then return "inf" end
    if v == -math.huge then return "-inf" end
    return format("%.17g", v)
  end
  if t == "string" then
    if #v > 40 then return format('<string of %d bytes>', #v) end
    return format("%q", v)
  end
  if t == "function" then return "<callback>" end
  if t == "table" then
    local mt = getmetatable(v)
    if mt ~= nil and mt.__tostring ~= nil then return tostring(v) end
    local ok, s = pcall(tostring, v)
    if P.ClassOf(v) then return s end
    return format("<table of %d>", #v)
  end
  local ok, s = pcall(tostring, v)
  if P.IsLive(v) then return ok and s or t end
  return "<destroyed " .. (P.ClassOf(v) or t) .. ">"
end


-- A callback that re-enters the call that received it, then works its receiver over.
local function Callback(call)
  local uses = 0
  return function(...)
    uses = uses + 1
    if uses <= 2 and budget > 0 and depth < 2 then
      budget = budget - 1
      depth = depth + 1
      reentries = reentries + 1
      pcall(call.fn, unpack(call.args, 1, call.n))
      if call.self ~= nil then ReenterObject(call.self, uses == 2) end
      depth = depth - 1
    end
    return NextResult()
  end
end

-- A plain value of the parameter's type; `call` receives the callbacks made.
function Typical(ptype, call, making)
  if ptype == "integer" or ptype == "number" or ptype == "any" then return 1 end
  if ptype == "boolean" then return true end
  -- A host name, a file name, a key: one that resolves without a name server.
  if ptype == "string" then return "localhost" end
  if ptype == "bytes" then return "ab" end
  if ptype == "table" then return {} end
  if ptype == "function" then
    if call ~= nil then return Callback(call) end
    return function() return NextResult() end
  end
  local item = ptype:match("^(.*)%[%]$")
  if item ~= nil then return {Typical(item, call, making)} end
  if ValueTypes[ptype] then return ValueTypes[ptype]() end
  local c = classes[ptype]
  if c ~= nil and c.kind == "enum" then return c.first end
  if c ~= nil and (c.kind == "engine" or c.kind == "user") then return Live(ptype, making) end
  return nil
end

-- Four more hostile values that fit the type: values with extreme components, lists of extreme items.
local function Extremes(ptype)
  local values = {0 / 0, math.huge, 1e30, -1e30}
  local out = {}
  local make = ValueTypes[ptype]
  local item = ptype:match("^(.*)%[%]$")
  for i, v in ipairs(values) do
    if make ~= nil then
      local t = make()
      for k, x in pairs(t) do
        if type(x) == "number" then t[k] = v end
      end
      out[i] = t
    elseif item ~= nil then
      out[i] = ValueTypes[item] and {Extremes(item)[i]} or {v, v}
    else
      -- Strings that convert to numbers, and are loopback addresses as host names (so lookups and
      -- connections stay on this machine).
      out[i] = ({"\0\255\254", "0x7fffffff", "0x7f000001", {1, 2, 3}})[i]
    end
  end
  return out
end

-- Hostile values for a parameter of the type (nil is the first).
local function Hostiles(ptype, call)
  local wrong = ptype == "GameObject" and Vector3.New(0, 0, 0) or Live("GameObject")
  local e = Extremes(ptype)
  return {
    nil, 0, -1, 0 / 0, math.huge, -math.huge, 1e30, -1e30, 2 ^ 31, -2 ^ 31, 2 ^ 31 - 1, 2 ^ 53, "", BIG,
    true, {}, Callback(call), wrong, Dead(ptype) or Dead("GameObject"), e[1], e[2], e[3], e[4],
  }
end
local kHostiles = 23

-- The limit value of a parameter at one end: a number, or a list or string of that length.
local function AtLimit(ptype, limit, high)
  if limit.length then
    local n = high and limit.max or 0
    if ptype == "string" or ptype == "bytes" then return rep("x", n) end
    local item = ptype:match("^(.*)%[%]$") or "integer"
    local t = {}
    for i = 1, n do t[i] = Typical(item) end
    return t
  end
  return high and limit.max or limit.min
end

-- The argument tuples of one overload: typical, none, each position hostile, every position the same
-- hostile value, every limited parameter at its limits, and each position left out.
local function Tuples(params, limits)
  local out = {{kind = "typical"}, {kind = "none"}}
  for pos = 1, #params do
    for h = 1, kHostiles do out[#out + 1] = {kind = "one", pos = pos, h = h} end
    out[#out + 1] = {kind = "short", n = pos - 1}
  end
  if #params > 1 then
    for h = 1, kHostiles do out[#out + 1] = {kind = "all", h = h} end
  end
  if #limits > 0 then
    out[#out + 1] = {kind = "limit", high = true}
    out[#out + 1] = {kind = "limit", high = false}
  end
  return out
end

local function Args(params, limits, tuple, call)
  local args, n = {}, #params
  for i, p in ipairs(params) do args[i] = Typical(p, call) end
  if tuple.kind == "none" then
    n = 0
  elseif tuple.kind == "short" then
    n = tuple.n
  elseif tuple.kind == "one" then
    args[tuple.pos] = Hostiles(params[tuple.pos], call)[tuple.h]
  elseif tuple.kind == "all" then
    for i, p in ipairs(params) do args[i] = Hostiles(p, call)[tuple.h] end
  elseif tuple.kind == "limit" then
    for _, limit in ipairs(limits) do args[limit.param] = AtLimit(params[limit.param], limit, tuple.high) end
  end
  return args, n
end

local function Label(args, n)
  local parts = {}
  for i = 1, n do parts[i] = Describe(args[i]) end
  return concat(parts, ", ")
end

local function Get(o, k) return o[k] end
local function Set(o, k, v) o[k] = v end

-- What to call a member on: a live instance (the k-th known one, in turn), a destroyed one, none, and an
-- object of another class.
local function Receivers(c, k)
  local all = LiveAll(c.name)
  local live = #all > 0 and all[(k or 0) % #all + 1] or Live(c.name)
  return {
    {"live", live},
    {"destroyed", Dead(c.name)},
    {"nil", nil},
    {"wrong", c.name == "GameObject" and Vector3.New(0, 0, 0) or Live("GameObject")},
  }
end

-- One entry of the plan: a function that makes and runs the call, answering its label.
local function PlanMember(owner, m, out)
  local cname = target.name
  local cls = Path(owner.name)
  -- Instances reach members through their own class's tables, where overrides replace inherited members.
  local parts = P.Parts(cname) or {}
  local instance = target.kind == "engine" or target.kind == "user" or target.kind == "value"
  local function Run(label, fn, args, n, call)
    call.fn, call.args, call.n = fn, args, n
    P.Begin(label)
    local r = {pcall(fn, unpack(args, 1, n))}
    P.End()
    for i = 2, 4 do Remember(r[i]) end
  end
  if m.kind == "method" and instance then
    for _, o in ipairs(m.overloads) do
      for ti, tuple in ipairs(Tuples(o.params, o.limits)) do
        for ri = 1, (ti == 1 and 4 or 1) do
          out[#out + 1] = function()
            local recv = Receivers(target, ti)[ri]
            local call = {self = recv[2]}
            local fn = parts.methods and parts.methods[m.name]
            if fn == nil then return end
            local a, n = Args(o.params, o.limits, tuple, call)
            local label = format("%s:%s(%s) on %s %s", cname, m.name, Label(a, n), recv[1], cname)
            local b = {recv[2]}
            for k = 1, n do b[k + 1] = a[k] end
            Run(label, fn, b, n + 1, call)
          end
        end
      end
    end
  elseif (m.kind == "function" or m.kind == "constructor") and cls ~= nil then
    local fname = m.kind == "constructor" and "New" or m.name
    for _, o in ipairs(m.overloads) do
      for _, tuple in ipairs(Tuples(o.params, o.limits)) do
        out[#out + 1] = function()
          local fn = rawget(cls, fname) or (owner.name == "_G" and rawget(_G, fname))
          if type(fn) ~= "function" then return end
          local call = {}
          local a, n = Args(o.params, o.limits, tuple, call)
          Run(format("%s.%s(%s)", owner.name, fname, Label(a, n)), fn, a, n, call)
        end
      end
    end
  elseif m.kind == "property" and instance then
    for ri = 1, 4 do
      out[#out + 1] = function()
        local recv = Receivers(target)[ri]
        local getter = parts.getters and parts.getters[m.name]
        if getter == nil then return end
        Run(format("%s.%s read on %s %s", cname, m.name, recv[1], cname), getter, {recv[2]}, 1, {})
      end
    end
    if m.setter ~= nil then
      for ti, tuple in ipairs(Tuples(m.setter.params, m.setter.limits)) do
        if tuple.kind ~= "none" and tuple.kind ~= "short" then
          out[#out + 1] = function()
            local recv = Receivers(target, ti)[1]
            if recv[2] == nil then return end
            local call = {self = recv[2]}
            local a = Args(m.setter.params, m.setter.limits, tuple, call)
            -- The value then meets every method of the object.
            local function SetAndUse(o, k, v)
              Set(o, k, v)
              ReenterObject(o, false)
            end
            Run(format("%s.%s = %s on live %s, then its methods", cname, m.name, Describe(a[1]), cname), SetAndUse,
                {recv[2], m.name, a[1]}, 3, call)
          end
        end
      end
    end
  elseif m.kind == "staticproperty" and cls ~= nil then
    out[#out + 1] = function() Run(format("%s.%s read", owner.name, m.name), Get, {cls, m.name}, 2, {}) end
    if m.setter ~= nil then
      for _, tuple in ipairs(Tuples(m.setter.params, m.setter.limits)) do
        if tuple.kind ~= "none" and tuple.kind ~= "short" then
          out[#out + 1] = function()
            local call = {}
            local a = Args(m.setter.params, m.setter.limits, tuple, call)
            Run(format("%s.%s = %s", owner.name, m.name, Describe(a[1])), Set, {cls, m.name, a[1]}, 3, call)
          end
        end
      end
    end
  elseif m.kind == "field" and cls ~= nil then
    out[#out + 1] = function() Run(format("%s.%s read", owner.name, m.name), Get, {cls, m.name}, 2, {}) end
  elseif m.kind == "lua" and m.place ~= "operator" then
    -- Written in Lua over bound natives; a few shapes of arguments reach those natives through it.
    for h = 0, kHostiles do
      out[#out + 1] = function()
        local call = {}
        local v = h > 0 and Hostiles("any", call)[h] or nil
        if m.place == "function" and cls ~= nil then
          local fn = rawget(cls, m.name)
          if type(fn) == "function" then Run(format("%s.%s(%s)", owner.name, m.name, Describe(v)), fn, {v, v}, h > 0 and 2 or 0, call) end
        elseif instance then
          local recv = Receivers(target)[1][2]
          if recv == nil then return end
          call.self = recv
          if m.place == "getter" then
            Run(format("%s.%s read", cname, m.name), Get, {recv, m.name}, 2, call)
          else
            local fn = parts.methods and parts.methods[m.name]
            if fn ~= nil then Run(format("%s:%s(%s)", cname, m.name, Describe(v)), fn, {recv, v, v}, h > 0 and 3 or 1, call) end
          end
        end
      end
    end
  end
end

local function Plan()
  local out = {}
  local owners = target.name == "_G" and {target} or Lineage(target.name)
  local scenario = Scenarios[target.name]
  if scenario and scenario.worst then
    -- The largest accepted set-up, then its build in the frame after (both under the referee).
    out[#out + 1] = function()
      local v = Live(target.name)
      if v == nil then return end
      local worst = scenario.worst
      P.Begin("the largest accepted set-up of " .. target.name)
      budget = 0
      for _, m in ipairs(scenario.setup) do pcall(function() v[m](v, unpack(worst[m] or scenario.args[m] or {})) end) end
      P.End()
    end
  end
  -- Statics are the class's own; instance members come from the whole lineage.
  for _, owner in ipairs(owners) do
    for _, m in ipairs(owner.members) do
      local own = owner == target
      if own or m.kind == "method" or m.kind == "property" or (m.kind == "lua" and m.place ~= "function") then
        PlanMember(owner, m, out)
      end
    end
  end
  return out
end

-- Every method of the object's class, called with typical arguments: moves, re-initiates, clears it.
local turn = 0
function ReenterObject(obj, destroy)
  local name = P.ClassOf(obj)
  if name == nil then return end
  local parts = P.Parts(name) or {}
  local calls = {}
  for _, c in ipairs(Lineage(name)) do
    for _, m in ipairs(c.members) do
      -- Not SetScript: it would take the object away from the module that re-enters it (it is swept as a
      -- member all the same).
      if m.kind == "method" and m.name ~= "SetScript" and parts.methods and parts.methods[m.name] then
        calls[#calls + 1] = m
      end
    end
  end
  -- Each time from another method on, so the object is left in a different state each time.
  turn = turn + 1
  local scenario = ScenarioOf(name)
  for k = 1, #calls do
    local m = calls[(turn + k) % #calls + 1]
    local o = m.overloads[1]
    local args = {obj}
    local given = scenario and scenario.args[m.name]
    for i, p in ipairs(o.params) do args[i + 1] = given and given[i] or Typical(p, nil) end
    pcall(parts.methods[m.name], unpack(args, 1, #o.params + 1))
  end
  if destroy then P.Destroy(obj) end
end

-- Script modules of the components made here: every method they are asked for re-enters the component,
-- each name once per call or frame.
local reentered = {}
-- The engine's events: the modules of real scripts work their objects from these all the time. They only
-- destroy now and then here; the questions a native asks mid-build are what re-enter.
local kEvents = {Awake = true, Start = true, Update = true, LateUpdate = true, OnEnable = true, OnDisable = true,
                 OnDestroy = true, OnApplicationPause = true, OnApplicationFocus = true}
function D.ModuleCall(module, name, ...)
  moduleCalls = moduleCalls + 1
  asked[name] = (asked[name] or 0) + 1
  if kEvents[name] then
    local comp = rawget(module, "behaviour")
    if comp ~= nil and moduleCalls % 50 == 0 then P.Destroy(comp) end
    return NextResult()
  end
  if budget > 0 and depth < 2 and not reentered[name] then
    reentered[name] = true
    budget = budget - 1
    depth = depth + 1
    reentries = reentries + 1
    local comp = rawget(module, "behaviour")
    if comp ~= nil then ReenterObject(comp, moduleCalls % 50 == 0) end
    depth = depth - 1
  end
  return NextResult()
end

function D.Setup(name)
  target = classes[name]
  plan = nil
  return target ~= nil
end

-- Script-bound objects that a call switched to another script go back to the hostile one, so their events
-- and the questions they ask keep re-entering them.
local function RestoreModules()
  for _, pool in pairs(pools) do
    for i = 1, #pool do
      local v = pool[i]
      if P.IsLive(v) then
        local ok, name = pcall(Get, v, "lua")
        if ok and type(name) == "string" and name ~= "Sweep/Hostile" then
          pcall(function() v:SetScript("Sweep/Hostile") end)
        end
      end
    end
  end
end

-- Runs the i-th call of the plan; false past the last.
function D.Run(i)
  if plan == nil then plan = Plan() end
  local step = plan[i]
  if step == nil then return false end
  budget, depth = 0, 0
  RestoreModules()
  -- Each call meets objects in working order, whatever the call before did to them.
  for _, v in ipairs(LiveAll(target.name)) do Warm(v) end
  budget, reentered = 4, {}
  step()
  return true
end

-- Before each frame: callbacks and modules the frame calls may re-enter a little.
function D.Frame()
  budget, depth = 0, 0
  RestoreModules()
  budget, reentered = 4, {}
end

function D.Stats()
  local names = {}
  for name, n in pairs(asked) do
    if type(name) == "string" and #name < 30 then
      names[#names + 1] = format("%s %d", name:gsub("[^%w_]", "?"), n)
    end
  end
  table.sort(names)
  return format("%d module calls (%s), %d re-entries", moduleCalls, concat(names, ", "), reentries)
end

function D.Count()
  if plan == nil then plan = Plan() end
  return #plan
end

SweepDriver = D
