{ Reference texts of the run-time library's routines that scripts call. Prints one row per case:
  routine, a script expression, and the text the library gives for it ("!" and the exception
  class when it raises), tab-separated; \ tab CR LF in the fields written as \\ \t \r \n.
  The format settings are set to the process's own (decimal ",", date "dd.mm.yyyy", time ":",
  Russian month and day names). }
program routines;
{$mode objfpc}{$H+}
uses cwstring, SysUtils, Math, Variants;

function Esc(const s: string): string;
var
  i: Integer;
begin
  Result := '';
  for i := 1 to Length(s) do
    case s[i] of
      '\': Result := Result + '\\';
      #9: Result := Result + '\t';
      #13: Result := Result + '\r';
      #10: Result := Result + '\n';
    else
      Result := Result + s[i];
    end;
end;

procedure Row(const routine, expr, res: string);
begin
  WriteLn(routine, #9, Esc(expr), #9, Esc(res));
end;

// A script string literal: quotes doubled, control characters as #n outside the quotes.
function Q(const s: string): string;
var
  i: Integer;
  open: Boolean;
begin
  Result := '';
  open := False;
  for i := 1 to Length(s) do
    if s[i] < ' ' then
    begin
      if open then Result := Result + '''';
      open := False;
      Result := Result + '#' + IntToStr(Ord(s[i]));
    end
    else
    begin
      if s[i] = '''' then
      begin
        // The script's literals have no doubled quote: the quote goes as its code.
        if open then Result := Result + '''';
        open := False;
        Result := Result + '#39';
        Continue;
      end;
      if not open then Result := Result + '''';
      open := True;
      Result := Result + s[i];
    end;
  if open then Result := Result + '''';
  if Result = '' then Result := '''''';
  // A text may not begin with a character code in a script: start it with an empty literal.
  if Result[1] = '#' then Result := '''''' + Result;
end;

function Bool(b: Boolean): string;
begin
  if b then Result := 'True' else Result := 'False';
end;

function Failed(E: Exception): string;
begin
  Result := '!' + E.ClassName;
end;

procedure Settings;
const
  LongMonths: array[1..12] of string = ('январь', 'февраль', 'март', 'апрель', 'май', 'июнь',
    'июль', 'август', 'сентябрь', 'октябрь', 'ноябрь', 'декабрь');
  ShortMonths: array[1..12] of string = ('янв', 'фев', 'мар', 'апр', 'май', 'июн', 'июл', 'авг',
    'сен', 'окт', 'ноя', 'дек');
  LongDays: array[1..7] of string = ('воскресенье', 'понедельник', 'вторник', 'среда', 'четверг',
    'пятница', 'суббота');
  ShortDays: array[1..7] of string = ('вс', 'пн', 'вт', 'ср', 'чт', 'пт', 'сб');
var
  i: Integer;
begin
  with DefaultFormatSettings do
  begin
    DecimalSeparator := ',';
    // The process's separator is a no-break space, which one byte cannot hold: the test runs these
    // rows with a blank.
    ThousandSeparator := ' ';
    DateSeparator := '.';
    TimeSeparator := ':';
    ShortDateFormat := 'dd.mm.yyyy';
    LongDateFormat := 'dd.mm.yyyy';
    ShortTimeFormat := 'hh:nn';
    LongTimeFormat := 'hh:nn:ss';
    TimeAMString := 'AM';
    TimePMString := 'PM';
    TwoDigitYearCenturyWindow := 50;
    for i := 1 to 12 do
    begin
      LongMonthNames[i] := LongMonths[i];
      ShortMonthNames[i] := ShortMonths[i];
    end;
    for i := 1 to 7 do
    begin
      LongDayNames[i] := LongDays[i];
      ShortDayNames[i] := ShortDays[i];
    end;
  end;
end;

// ---- SysUtils -----------------------------------------------------------------------------

procedure HexAndStr;
const
  Ints: array[0..5] of Longint = (0, 255, -1, 2147483647, 1000, -255);
  Bigs: array[0..3] of Int64 = (5000000000, -5000000000, 9223372036854775807, 2147483648);
  Digits: array[0..5] of Integer = (0, 1, 4, 8, 16, 20);
var
  i, j: Integer;
begin
  for i := Low(Ints) to High(Ints) do
  begin
    for j := Low(Digits) to High(Digits) do
      Row('IntToHex', 'IntToHex(' + IntToStr(Ints[i]) + ', ' + IntToStr(Digits[j]) + ')',
        IntToHex(Ints[i], Digits[j]));
    Row('IntToStr', 'IntToStr(' + IntToStr(Ints[i]) + ')', IntToStr(Ints[i]));
  end;
  for i := Low(Bigs) to High(Bigs) do
  begin
    for j := Low(Digits) to High(Digits) do
      Row('IntToHex', 'IntToHex(' + IntToStr(Bigs[i]) + ', ' + IntToStr(Digits[j]) + ')',
        IntToHex(Bigs[i], Digits[j]));
    Row('IntToStr', 'IntToStr(' + IntToStr(Bigs[i]) + ')', IntToStr(Bigs[i]));
  end;
end;

procedure Cases;
const
  Texts: array[0..4] of string = ('привет, Мир! ёЁ abc XYZ', 'ÄÖÜ äöü', 'Ёлка ЕЛЬ ель', '123 _-+', '');
var
  i: Integer;
begin
  for i := Low(Texts) to High(Texts) do
  begin
    Row('AnsiUpperCase', 'AnsiUpperCase(' + Q(Texts[i]) + ')', AnsiUpperCase(Texts[i]));
    Row('AnsiLowerCase', 'AnsiLowerCase(' + Q(Texts[i]) + ')', AnsiLowerCase(Texts[i]));
  end;
end;

procedure Compares;
const
  Pairs: array[0..11, 0..1] of string = (('a', 'b'), ('b', 'a'), ('a', 'A'), ('A', 'a'),
    ('a', 'B'), ('абв', 'абг'), ('Ёж', 'ёж'), ('ё', 'ж'), ('е', 'ё'), ('', 'a'), ('a', 'a'),
    ('Ель', 'ель'));
var
  i, r: Integer;
  a, b: string;
begin
  for i := Low(Pairs) to High(Pairs) do
  begin
    a := Pairs[i, 0];
    b := Pairs[i, 1];
    r := AnsiCompareStr(a, b);
    Row('AnsiCompareStr', 'AnsiCompareStr(' + Q(a) + ', ' + Q(b) + ') < 0', Bool(r < 0));
    Row('AnsiCompareStr', 'AnsiCompareStr(' + Q(a) + ', ' + Q(b) + ') = 0', Bool(r = 0));
    r := AnsiCompareText(a, b);
    Row('AnsiCompareText', 'AnsiCompareText(' + Q(a) + ', ' + Q(b) + ') < 0', Bool(r < 0));
    Row('AnsiCompareText', 'AnsiCompareText(' + Q(a) + ', ' + Q(b) + ') = 0', Bool(r = 0));
  end;
end;

procedure Trims;
const
  Texts: array[0..5] of string = ('  a b  ', #9'x'#13#10, 'x', '', '   ', #1'я '#31);
var
  i: Integer;
begin
  for i := Low(Texts) to High(Texts) do
  begin
    Row('Trim', '''['' + Trim(' + Q(Texts[i]) + ') + '']''', '[' + Trim(Texts[i]) + ']');
    Row('TrimLeft', '''['' + TrimLeft(' + Q(Texts[i]) + ') + '']''', '[' + TrimLeft(Texts[i]) + ']');
    Row('TrimRight', '''['' + TrimRight(' + Q(Texts[i]) + ') + '']''', '[' + TrimRight(Texts[i]) + ']');
  end;
end;

// Values given to the script as expressions it evaluates to the same double.
type
  TValue = record
    expr: string;
    v: Double;
  end;

function V(const expr: string; value: Double): TValue;
begin
  Result.expr := expr;
  Result.v := value;
end;

function Values: specialize TArray<TValue>;
begin
  Result := [V('0', 0), V('1', 1), V('-1', -1), V('0.1', 0.1), V('1/3', 1 / 3), V('2/3', 2 / 3),
    V('-2/3', -2 / 3), V('100', 100), V('1234567.125', 1234567.125),
    V('123456789012345', 123456789012345), V('999999999999999', 999999999999999),
    V('1000000000000000', 1000000000000000), V('123456789012345678', 123456789012345678),
    V('1/10000', 1 / 10000), V('1/100000', 1 / 100000), V('15/10000000000', 15 / 10000000000),
    V('0.5', 0.5), V('1.5', 1.5), V('2.5', 2.5), V('-0.5', -0.5), V('2.675', 2.675),
    V('1.005', 1.005), V('0.125', 0.125), V('0.135', 0.135), V('0.045', 0.045),
    V('1.045', 1.045), V('-0.001', -0.001), V('-0.004', -0.004), V('-0.005', -0.005),
    V('0.1+0.2', 0.1 + 0.2), V('123456789.123456789', 123456789.123456789),
    V('-0.000012345', -0.000012345), V('1234567.891', 1234567.891),
    V('StrToFloat(''-0'')', StrToFloat('-0')), V('StrToFloat(''1E300'')', StrToFloat('1E300')),
    V('StrToFloat(''5E-324'')', StrToFloat('5E-324')),
    V('StrToFloat(''1,7976931348623157E308'')', StrToFloat('1,7976931348623157E308'))];
end;

procedure FloatTexts;
var
  x: TValue;
begin
  for x in Values do
    Row('FloatToStr', 'FloatToStr(' + x.expr + ')', FloatToStr(x.v));
end;

procedure FloatFormats;
const
  Patterns: array[0..18] of string = ('0', '0.00', '#.##', '0.###', '#', '00000', '0.00E+00',
    '0.0e-0', '0.00;(0.00)', '0.00;-0.00;"zero"', '"руб." 0.00', '0.0000', '##0.0#', '0.#E+0',
    '#,##0.00', '#,##0', '0,000.0', '00-00', '0.00 "р."');
var
  x: TValue;
  i: Integer;
  r: string;
begin
  for i := Low(Patterns) to High(Patterns) do
    for x in Values do
    begin
      try
        r := FormatFloat(Patterns[i], x.v);
      except
        on E: Exception do r := Failed(E);
      end;
      Row('FormatFloat', 'FormatFloat(' + Q(Patterns[i]) + ', ' + x.expr + ')', r);
    end;
end;

procedure FloatReads;
const
  Texts: array[0..17] of string = ('1,5', '1.5', ' 1,5', '1,5 ', '-0', '1E3', '1,5e-3', 'x', '',
    '1 000', '1,5,5', '+2,25', '-,5', '5,', '1e', 'inf', 'nan', '0012,50');
var
  i: Integer;
  r: string;
begin
  for i := Low(Texts) to High(Texts) do
  begin
    try
      r := FloatToStr(StrToFloat(Texts[i]));
    except
      on E: Exception do r := Failed(E);
    end;
    Row('StrToFloat', 'FloatToStr(StrToFloat(' + Q(Texts[i]) + '))', r);
  end;
end;

procedure IntReads;
const
  Texts: array[0..14] of string = ('12', '-7', ' 12', '12 ', '$FF', '0x1F', '2147483647',
    '2147483648', '', 'x', '1.5', '+5', '-2147483648', '007', '1 2');
var
  i: Integer;
  r: string;
begin
  for i := Low(Texts) to High(Texts) do
  begin
    try
      r := IntToStr(StrToInt(Texts[i]));
    except
      on E: Exception do r := Failed(E);
    end;
    // The reference wraps a number above the 32-bit range to a negative one; ours raises (the
    // mended fault keeps the reference's text in a fourth column).
    if (r[1] <> '!') and (StrToInt64Def(Trim(Texts[i]), 0) <> StrToInt(Texts[i])) then
      WriteLn('StrToInt', #9, Esc('IntToStr(StrToInt(' + Q(Texts[i]) + '))'), #9,
        '!EConvertError', #9, Esc(r))
    else
      Row('StrToInt', 'IntToStr(StrToInt(' + Q(Texts[i]) + '))', r);
  end;
end;

const
  Stamp = 'yyyy-mm-dd hh:nn:ss.zzz';

procedure DateReads;
const
  Dates: array[0..9] of string = ('01.03.2024', '1.3.2024', '1.3.24', '01.03.99', '29.02.2023',
    ' 01.03.2024', '2024-03-01', 'x', '31.12.9999', '01.03.2024 ');
  Times: array[0..11] of string = ('12:30', '12:30:45', '12:30:45.123', '12.30', '25:00', '1:2:3',
    '12:30 PM', '12:30 AM', 'x', ' 12:30', '0:0', '23:59:59');
  DateTimes: array[0..6] of string = ('01.03.2024 12:30', '01.03.2024 12:30:45', '01.03.2024',
    '12:30', '01.03.2024  12:30', '01.03.2024 25:00', '1.3.24 1:2:3');
var
  i: Integer;
  r: string;
begin
  for i := Low(Dates) to High(Dates) do
  begin
    try
      r := FormatDateTime(Stamp, StrToDate(Dates[i]));
    except
      on E: Exception do r := Failed(E);
    end;
    Row('StrToDate', 'FormatDateTime(' + Q(Stamp) + ', StrToDate(' + Q(Dates[i]) + '))', r);
  end;
  for i := Low(Times) to High(Times) do
  begin
    try
      r := FormatDateTime(Stamp, StrToTime(Times[i]));
    except
      on E: Exception do r := Failed(E);
    end;
    Row('StrToTime', 'FormatDateTime(' + Q(Stamp) + ', StrToTime(' + Q(Times[i]) + '))', r);
  end;
  for i := Low(DateTimes) to High(DateTimes) do
  begin
    try
      r := FormatDateTime(Stamp, StrToDateTime(DateTimes[i]));
    except
      on E: Exception do r := Failed(E);
    end;
    Row('StrToDateTime', 'FormatDateTime(' + Q(Stamp) + ', StrToDateTime(' + Q(DateTimes[i]) + '))', r);
  end;
end;

procedure DateTexts;
const
  Patterns: array[0..24] of string = ('dd.mm.yyyy', 'd.m.yy', 'yyyy-mm-dd hh:nn:ss', 'h:n:s',
    'hh:nn:ss.zzz', 'c', 'ddddd', 'tt', 't', 'hh:nn am/pm', 'h a/p', 'h ampm', '"Дата:" dd',
    'yyyy/mm/dd', 'hh:mm', 'dddd', 'mmmm', 'ddd', 'mmm', 'z', 'yy', 'dddddd', 'd mmm yyyy',
    '''literal'' d', 'hh.nn.ss');
  Dates: array[0..6] of string = ('45352.5', '45352', '0', '45352.0000115741',
    '0.75', '45352.999', '-1.25');
  Numbers: array[0..6] of Double = (45352.5, 45352, 0, 45352.0000115741, 0.75, 45352.999, -1.25);
var
  i, j: Integer;
begin
  for i := Low(Patterns) to High(Patterns) do
    for j := Low(Dates) to High(Dates) do
      Row('FormatDateTime', 'FormatDateTime(' + Q(Patterns[i]) + ', ' + Dates[j] + ')',
        FormatDateTime(Patterns[i], Numbers[j]));
  for j := Low(Dates) to High(Dates) do
    Row('DateToStr', 'DateToStr(' + Dates[j] + ')', DateToStr(Numbers[j]));
  Row('DateToStr', 'DateToStr(''1.3.24'')', DateToStr(StrToDate('1.3.24')));
  Row('FormatDateTime', 'FormatDateTime(''dd mmmm yyyy'', ''1.3.24'')',
    FormatDateTime('dd mmmm yyyy', StrToDate('1.3.24')));
end;

procedure Encodes;
const
  Parts: array[0..6, 0..2] of Word = ((2024, 3, 1), (2023, 2, 29), (1, 1, 1), (9999, 12, 31),
    (2024, 13, 1), (2024, 2, 29), (1899, 12, 30));
var
  i: Integer;
  r: string;
begin
  for i := Low(Parts) to High(Parts) do
  begin
    try
      r := FloatToStr(EncodeDate(Parts[i, 0], Parts[i, 1], Parts[i, 2]));
    except
      on E: Exception do r := Failed(E);
    end;
    Row('EncodeDate', 'FloatToStr(EncodeDate(' + IntToStr(Parts[i, 0]) + ', ' + IntToStr(Parts[i, 1])
      + ', ' + IntToStr(Parts[i, 2]) + '))', r);
  end;
end;

// ---- Math and System ----------------------------------------------------------------------

procedure Maths;
const
  Absolutes: array[0..7] of string = ('-2.7', '-2.5', '2.5', '-3.5', '5', '-2147483647', '0', '-0.4');
  AbsValues: array[0..7] of Double = (-2.7, -2.5, 2.5, -3.5, 5, -2147483647, 0, -0.4);
var
  i, n: Integer;
  x: Variant;
  r: string;
  procedure F(const name, arg: string; value: Double);
  var
    s: string;
  begin
    try
      if name = 'Ln' then s := FloatToStr(Ln(value))
      else if name = 'Exp' then s := FloatToStr(Exp(value))
      else if name = 'LnXP1' then s := FloatToStr(LnXP1(value))
      else if name = 'Frac' then s := FloatToStr(Frac(value))
      else if name = 'Int' then s := FloatToStr(Int(value))
      else s := IntToStr(Ceil(value));
    except
      on E: Exception do s := Failed(E);
    end;
    if name = 'Ceil' then
      Row(name, 'IntToStr(' + name + '(' + arg + '))', s)
    else
      Row(name, 'FloatToStr(' + name + '(' + arg + '))', s);
  end;
begin
  for i := Low(Absolutes) to High(Absolutes) do
  begin
    x := AbsValues[i];
    try
      n := x;
      r := IntToStr(Abs(n));
    except
      on E: Exception do r := Failed(E);
    end;
    Row('Abs', 'IntToStr(Abs(' + Absolutes[i] + '))', r);
  end;
  F('Ln', '2', 2); F('Ln', '10', 10); F('Ln', '0.5', 0.5); F('Ln', '1', 1);
  F('Ln', '123456789', 123456789); F('Ln', '1/100000', 1 / 100000);
  F('Exp', '1', 1); F('Exp', '-1', -1); F('Exp', '0', 0); F('Exp', '700', 700);
  F('Exp', '0.5', 0.5); F('Exp', '-700', -700);
  F('LnXP1', '1/10000000000', 1 / 10000000000); F('LnXP1', '1', 1); F('LnXP1', '0', 0);
  F('LnXP1', '-0.5', -0.5);
  F('Frac', '2.75', 2.75); F('Frac', '-2.75', -2.75); F('Frac', '0.1', 0.1);
  F('Frac', '123456789.125', 123456789.125); F('Frac', '5', 5);
  F('Int', '2.75', 2.75); F('Int', '-2.75', -2.75); F('Int', '123456789012.9', 123456789012.9);
  F('Ceil', '2.1', 2.1); F('Ceil', '-2.1', -2.1); F('Ceil', '2', 2); F('Ceil', '-0.5', -0.5);
  F('Ceil', '0.0000001', 0.0000001);
end;

procedure Systems;
const
  Texts: array[0..3] of string = ('Привет', 'abc', '', 'ёлка-ель');
var
  i: Integer;
  s: string;
  u: UnicodeString;
begin
  for i := Low(Texts) to High(Texts) do
  begin
    s := Texts[i];
    Row('Length', 'IntToStr(Length(' + Q(s) + '))', IntToStr(Length(s)));
    u := UTF8Decode(s);
    Row('Pos', 'IntToStr(Pos(''е'', ' + Q(s) + '))', IntToStr(Pos(UTF8Decode('е'), u)));
    Row('Copy', 'Copy(' + Q(s) + ', 3, 4)', Copy(s, 3, 4));
    Row('Copy', 'Copy(' + Q(s) + ', 0, 2)', Copy(s, 0, 2));
    Row('Copy', 'Copy(' + Q(s) + ', 3, 100)', Copy(s, 3, 100));
    Row('Copy', 'IntToStr(Length(Copy(' + Q(s) + ', 3, 2)))', IntToStr(Length(Copy(s, 3, 2))));
  end;
  Row('Pos', 'IntToStr(Pos('''', ''abc''))', IntToStr(Pos('', 'abc')));
  Row('Pos', 'IntToStr(Pos(''c'', ''abc''))', IntToStr(Pos('c', 'abc')));
  Row('pi', 'FloatToStr(pi)', FloatToStr(Pi));
  Row('UPCASE', 'UPCASE(''abc'')', UpCase('abc')[1]);
  Row('UPCASE', 'UPCASE(''zY'')', UpCase('z'));
  Row('VARTOSTR', 'VARTOSTR(1.5)', VarToStr(Variant(1.5)));
  Row('VARTOSTR', 'VARTOSTR(-7)', VarToStr(Variant(-7)));
  Row('VARTOSTR', 'VARTOSTR(True)', VarToStr(Variant(True)));
end;

// Procedures with var arguments, as small programs that print the argument afterwards.
procedure Procs;
const
  Texts: array[0..2] of string = ('abcdef', 'Привет', '');
  Indexes: array[0..5] of Integer = (-1, 0, 1, 3, 7, 100);
  Counts: array[0..3] of Integer = (0, 1, 4, 100);
  Lengths: array[0..3] of Integer = (0, 2, 4, 10);
var
  i, j, k: Integer;
  t: string;
  function Prog(const body: string): string;
  begin
    Prog := 'var S: Variant; begin S := ' + Q(Texts[i]) + '; ' + body + ' end.';
  end;
begin
  for i := Low(Texts) to High(Texts) do
  begin
    for j := Low(Indexes) to High(Indexes) do
    begin
      t := Texts[i];
      Insert('XY', t, Indexes[j]);
      Row('Insert', Prog('Insert(''XY'', S, ' + IntToStr(Indexes[j]) + '); Echo(S);'), t);
      for k := Low(Counts) to High(Counts) do
      begin
        t := Texts[i];
        Delete(t, Indexes[j], Counts[k]);
        // Cuts inside a letter are left out: the script shows a broken sequence as U+FFFD.
        if (i <> 1) or (Odd(Indexes[j]) and Odd(Counts[k] + 1)) or (Counts[k] = 0) or (Indexes[j] < 1) then
          Row('Delete', Prog('Delete(S, ' + IntToStr(Indexes[j]) + ', ' + IntToStr(Counts[k])
            + '); Echo(S);'), t);
      end;
    end;
    for j := Low(Lengths) to High(Lengths) do
    begin
      t := Texts[i];
      SetLength(t, Lengths[j]);
      Row('SetLength', Prog('SetLength(S, ' + IntToStr(Lengths[j]) + '); Echo(Length(S));'),
        IntToStr(Length(t)));
    end;
  end;
end;

begin
  Settings;
  HexAndStr;
  Cases;
  FloatTexts;
  Compares;
  Trims;
  FloatReads;
  IntReads;
  DateReads;
  DateTexts;
  Encodes;
  FloatFormats;
  Maths;
  Systems;
  Procs;
end.
