{ Money rounding reference: the float algorithm (80-bit extended quotient or product, truncation,
  the decision on the fraction, the result brought back to Currency) beside the exact one on the
  counts of 1/10000. Prints: sum unit mode float exact, each a raw count of 1/10000. }
program roundsum;
{$mode objfpc}
uses SysUtils;

function RawOf(c: Currency): Int64;
begin
  RawOf := PInt64(@c)^;
end;

function FromRaw(r: Int64): Currency;
begin
  PInt64(@Result)^ := r;
end;

function Up(mode: Integer; f: Extended): Boolean;
begin
  case mode of
    1: Up := f >= 0.5;
    3: Up := f > 0;
    4: Up := f > 0.5;
  else
    Up := False;
  end;
end;

function FloatRound(Sum, U: Currency; mode: Integer): Currency;
var
  S, A: Currency;
  q, f, r: Extended;
  N: Int64;
begin
  if (mode < 1) or (mode > 4) then
    Exit(Sum);
  if Sum >= 0 then S := 1 else S := -1;
  A := Abs(Sum);
  if U = 0 then
    Exit(S * A);
  if U > 0 then
    q := Extended(RawOf(A)) / Extended(RawOf(U))
  else
    q := Extended(A) * Extended(Abs(U));
  N := Trunc(q);
  f := q - N;
  if Up(mode, f) then
    Inc(N);
  if U > 0 then
    r := Extended(S) * N * Extended(U)
  else
    r := Extended(S) * N / Extended(Abs(U));
  FloatRound := r;
end;

function UpExact(mode: Integer; rest, step: Int64): Boolean;
begin
  case mode of
    1: UpExact := 2 * rest >= step;
    3: UpExact := rest > 0;
    4: UpExact := 2 * rest > step;
  else
    UpExact := False;
  end;
end;

function ExactRound(Sum, U: Currency; mode: Integer): Int64;
const
  Scale2 = Int64(100000000);
var
  sign, a, u0, n, p, num, q, rest: Int64;
begin
  if (mode < 1) or (mode > 4) or (U = 0) then
    Exit(RawOf(Sum));
  if RawOf(Sum) < 0 then sign := -1 else sign := 1;
  a := Abs(RawOf(Sum));
  u0 := RawOf(U);
  if u0 > 0 then
  begin
    n := a div u0;
    if UpExact(mode, a mod u0, u0) then Inc(n);
    Exit(sign * n * u0);
  end;
  p := -u0;
  n := (a * p) div Scale2;
  if UpExact(mode, (a * p) mod Scale2, Scale2) then Inc(n);
  num := n * Scale2;
  q := num div p;
  rest := num mod p;
  if (2 * rest > p) or ((2 * rest = p) and Odd(q)) then Inc(q);
  ExactRound := sign * q;
end;

const
  Sums: array[0..17] of Currency = (0, 0.0001, 0.15, 0.265, 0.5, 1.005, 2.5, 2.4999, 2.5001,
    100, 100.01, 1234.5678, 1234.5648, 99999.9999, 12345678.9012, 0.125, 7.77, 33.3333);
  Units: array[0..15] of Currency = (1, 0.1, 0.01, 0.05, 50, 10, 3, 0.0001, 0, -1, -10, -100,
    -1000, -3, -7, -10000);
var
  i, j, mode, sgn: Integer;
  s: Currency;
begin
  for i := Low(Sums) to High(Sums) do
    for sgn := 0 to 1 do
    begin
      if (sgn = 1) and (Sums[i] = 0) then Continue;
      if sgn = 1 then s := -Sums[i] else s := Sums[i];
      for j := Low(Units) to High(Units) do
        for mode := 0 to 5 do
          if (Units[j] <> -10000) or (Abs(s) < 1000000) then
          WriteLn(RawOf(s), ' ', RawOf(Units[j]), ' ', mode, ' ', RawOf(FloatRound(s, Units[j], mode)),
            ' ', ExactRound(s, Units[j], mode));
    end;
end.
