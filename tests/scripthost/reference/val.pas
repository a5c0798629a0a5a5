{ Val's reader: for each text, the code (first bad position, 0 when whole) and the value read
  into a Double, written with 17 significant digits; tab-separated, texts with \ escapes. }
program valreader;
{$mode objfpc}{$H+}
uses SysUtils;

const
  Texts: array[0..27] of string = ('12', '1.5', '12x', '5000000000', ' 12', '12 ', '', 'x', '-3',
    '+4', '1e3', '1.', '.5', '1e', '1e+', '-', '+', '.', '1.2.3', '  -0.25e-2', '0012', '1E308',
    '3.14159265358979', '12,5', #9'7', '1e-400', '99999999999999999999', '0.1');
var
  i, code: Integer;
  d: Double;
  s: string;
begin
  for i := Low(Texts) to High(Texts) do
  begin
    d := 0;
    Val(Texts[i], d, code);
    s := StringReplace(Texts[i], #9, '\t', [rfReplaceAll]);
    WriteLn(s, #9, code, #9, FormatFloat('0.################E+0', d));
  end;
end.
