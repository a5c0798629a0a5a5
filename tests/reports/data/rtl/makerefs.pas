{ Prints what the run-time library answers for the conversions the report engine mirrors: the
  single-byte case mapping, float text with "." and 15 digits, integer and float reading, date
  encoding, the day of the week, the engine's date-time format and trimming. One line per case:
  kind, input and answer separated by tabs; texts are written in hexadecimal so that every byte
  survives. Not built by CI; regenerate with ./regenerate.sh (needs fpc). }
program makerefs;
{$mode objfpc}{$H+}
uses SysUtils, DateUtils;

function Hex(const S: RawByteString): string;
var
  I: Integer;
begin
  Result := '';
  for I := 1 to Length(S) do
    Result := Result + IntToHex(Ord(S[I]), 2);
  if Result = '' then
    Result := '-';
end;

procedure Line(const Kind, Input, Answer: string);
begin
  WriteLn(Kind, #9, Input, #9, Answer);
end;

const
  Floats: array[0..13] of Double = (0, 0.1, 1.5, -1234.5, 100, 1e15, 1e14, 1e-4, 1e-5,
    123456789012345678.0, 0.000123456789012345678, 2 / 3, -1 / 3 * 1e20, 3.14159265358979);
  IntTexts: array[0..11] of string = ('12', ' 12', '+5', '-5', '$1F', '0x1F', '2147483647',
    '2147483648', '-2147483648', '', '12a', '1.5');
  FloatTexts: array[0..9] of string = ('1.5', '-2.25E3', '1,5', '', '1.', '.5', '1e3', '1.2.3',
    ' 1.5', 'abc');
  Dates: array[0..7, 0..2] of Word = ((1900, 2, 29), (2000, 2, 29), (2016, 3, 17), (1, 1, 1),
    (9999, 12, 31), (2100, 2, 29), (2016, 2, 29), (1899, 12, 30));
  Trims: array[0..3] of RawByteString = (#0' '#9'ab c'#13#10, '   ', 'x', #1'a'#32'b'#31);
var
  B, I: Integer;
  Settings: TFormatSettings;
  V: Double;
  N: Integer;
  D: TDateTime;
  S: RawByteString;
begin
  for B := 0 to 255 do
    Line('upcase', IntToHex(B, 2), IntToHex(Ord(UpCase(Char(B))), 2));
  for B := 0 to 255 do
  begin
    S := Char(B);
    Line('lowercase', IntToHex(B, 2), Hex(LowerCase(S)));
  end;

  Settings := DefaultFormatSettings;
  Settings.DecimalSeparator := '.';
  Settings.ThousandSeparator := #0;
  for I := Low(Floats) to High(Floats) do
    Line('floattostr', FloatToStrF(Floats[I], ffExponent, 17, 0, Settings),
      FloatToStr(Floats[I], Settings));
  for I := Low(IntTexts) to High(IntTexts) do
    if TryStrToInt(IntTexts[I], N) then
      Line('strtoint', Hex(IntTexts[I]), IntToStr(N))
    else
      Line('strtoint', Hex(IntTexts[I]), 'error');
  for I := Low(FloatTexts) to High(FloatTexts) do
    if TryStrToFloat(FloatTexts[I], V, Settings) then
      Line('strtofloat', Hex(FloatTexts[I]), FloatToStrF(V, ffExponent, 17, 0, Settings))
    else
      Line('strtofloat', Hex(FloatTexts[I]), 'error');

  Settings.DateSeparator := '.';
  Settings.TimeSeparator := ':';
  for I := Low(Dates) to High(Dates) do
  begin
    S := Format('%d-%d-%d', [Dates[I, 0], Dates[I, 1], Dates[I, 2]]);
    if TryEncodeDate(Dates[I, 0], Dates[I, 1], Dates[I, 2], D) then
    begin
      Line('encodedate', S, FloatToStr(D, Settings));
      Line('dayofweek', S, IntToStr(DayOfWeek(D)));
      D := D + EncodeTime(9, 5, 7, 0);
      Line('formatdatetime', S + ' 9:5:7', FormatDateTime('yyyy/mm/dd hh:nn:ss', D, Settings));
    end
    else
      Line('encodedate', S, 'error');
  end;
  for I := Low(Trims) to High(Trims) do
    Line('trim', Hex(Trims[I]), Hex(Trim(Trims[I])));
end.
