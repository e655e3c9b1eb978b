-- The same four programs as bench/vm_vs_lua.cpp, on Lua 5.4. Prints
-- "NAME SECONDS VALUE" per program (the best of several runs).
local function iloop(n)
  local s = 0
  for i = 1, n do s = (s + i) & 0xFFFFFFFF end
  return s
end
local function rloop(n)
  local x = 0.0
  for i = 1, n do x = x * 0.9999999 + 0.5 end
  return x
end
local function scat(n)
  local s = ""
  for i = 1, n do s = s .. "x" end
  return #s
end
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local programs = {
  {"integer_loop", iloop, 10000000},
  {"real_loop", rloop, 10000000},
  {"string_concat", scat, 20000},
  {"recursive_call", fib, 27},
}
for _, p in ipairs(programs) do
  local best, value = math.huge, 0
  for _ = 1, 5 do
    local t = os.clock()
    value = p[2](p[3])
    local d = os.clock() - t
    if d < best then best = d end
  end
  print(string.format("%s %.6f %s", p[1], best, tostring(value)))
end
