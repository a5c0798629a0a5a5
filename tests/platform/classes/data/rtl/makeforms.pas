{ Writes the reference forms that the streaming tests read, with the run-time library's own
  component streaming, and reads forms written by our writer back to show what this library
  makes of them. Not built by CI; regenerate with ./regenerate.sh (needs fpc). }
program makeforms;
{$mode objfpc}{$H+}
{$codepage utf8}
uses cwstring, SysUtils, Classes, Variants;

type
  TStreamPanel = class(TComponent)
  private
    FCaption: string;
    FRatio: Double;
    FScale: Single;
    FAmount: Currency;
    FStamp: TDateTime;
    FLines: TStrings;
    procedure SetLines(Value: TStrings);
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    property Caption: string read FCaption write FCaption;
    property Ratio: Double read FRatio write FRatio;
    property Scale: Single read FScale write FScale;
    property Amount: Currency read FAmount write FAmount;
    property Stamp: TDateTime read FStamp write FStamp;
    property Lines: TStrings read FLines write SetLines;
  end;

  TStreamForm = class(TStreamPanel)
  protected
    procedure GetChildren(Proc: TGetChildProc; Root: TComponent); override;
  end;

constructor TStreamPanel.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FLines := TStringList.Create;
end;

destructor TStreamPanel.Destroy;
begin
  FLines.Free;
  inherited Destroy;
end;

procedure TStreamPanel.SetLines(Value: TStrings);
begin
  FLines.Assign(Value);
end;

procedure TStreamForm.GetChildren(Proc: TGetChildProc; Root: TComponent);
var
  I: Integer;
begin
  for I := 0 to ComponentCount - 1 do
    Proc(Components[I]);
end;

function BuildForm: TStreamForm;
var
  Panel: TStreamPanel;
  I: Integer;
  Long: string;
begin
  Result := TStreamForm.Create(nil);
  Result.Name := 'Form1';
  Result.Caption := 'Привет, мир';
  Result.Ratio := 0.30000000000000004;
  Result.Scale := 0.1;
  Result.Amount := 12.3456;
  Result.Stamp := EncodeDate(2024, 3, 15) + EncodeTime(13, 45, 30, 500);
  Result.Lines.Add('Первая строка');
  Result.Lines.Add('second');
  Result.Lines.Add('Ёлка «ёж»');
  Panel := TStreamPanel.Create(Result);
  Panel.Name := 'Panel1';
  Long := '';
  for I := 1 to 30 do
    Long := Long + 'Длинная ';
  Panel.Caption := Long;
  Panel.Ratio := 2.2250738585072014E-308;
  Panel.Amount := -922337203685477.5807;
  Panel.Stamp := -1.25;
end;

procedure SaveBinary(Form: TComponent; const Name: string);
var
  S: TFileStream;
begin
  S := TFileStream.Create(Name, fmCreate);
  try
    S.WriteComponent(Form);
  finally
    S.Free;
  end;
end;

procedure SaveResource(Form: TComponent; const Name: string);
var
  S: TFileStream;
begin
  S := TFileStream.Create(Name, fmCreate);
  try
    S.WriteComponentRes(Form.ClassName, Form);
  finally
    S.Free;
  end;
end;

procedure SaveText(const BinaryName, Name: string);
var
  Input, Output: TFileStream;
begin
  Input := TFileStream.Create(BinaryName, fmOpenRead);
  Output := TFileStream.Create(Name, fmCreate);
  try
    ObjectBinaryToText(Input, Output);
  finally
    Input.Free;
    Output.Free;
  end;
end;

function Bits(Value: Double): string;
var
  Q: QWord;
begin
  Move(Value, Q, SizeOf(Q));
  Result := IntToHex(Q, 16);
end;

function Bytes(const S: string): string;
var
  I: Integer;
begin
  Result := '';
  for I := 1 to Length(S) do
    Result := Result + IntToHex(Ord(S[I]), 2);
end;

procedure Show(Panel: TStreamPanel; const Indent: string);
var
  I: Integer;
begin
  WriteLn(Indent, Panel.Name, ': ', Panel.ClassName);
  WriteLn(Indent, '  Caption ', Panel.Caption);
  WriteLn(Indent, '  Caption bytes ', Bytes(Panel.Caption));
  WriteLn(Indent, '  Ratio ', Bits(Panel.Ratio));
  WriteLn(Indent, '  Scale ', Bits(Panel.Scale));
  WriteLn(Indent, '  Amount ', CurrToStr(Panel.Amount));
  WriteLn(Indent, '  Stamp ', Bits(Panel.Stamp));
  for I := 0 to Panel.Lines.Count - 1 do
    WriteLn(Indent, '  Lines[', I, '] ', Panel.Lines[I]);
  for I := 0 to Panel.ComponentCount - 1 do
    if Panel.Components[I] is TStreamPanel then
      Show(TStreamPanel(Panel.Components[I]), Indent + '  ');
end;

{ Reads a form in any of the three forms (binary, resource, text) and prints its values. }
procedure Check(const Name: string);
var
  Input: TFileStream;
  Binary: TMemoryStream;
  Form: TStreamForm;
  Signature: array[0..3] of Char;
begin
  WriteLn('== ', ExtractFileName(Name));
  Input := TFileStream.Create(Name, fmOpenRead);
  Binary := TMemoryStream.Create;
  Form := TStreamForm.Create(nil);
  try
    try
      Input.ReadBuffer(Signature, 4);
      Input.Position := 0;
      if Signature = 'TPF0' then
        Binary.CopyFrom(Input, 0)
      else if Signature[0] = #$FF then
      begin
        Input.ReadResHeader;
        Binary.CopyFrom(Input, Input.Size - Input.Position);
      end
      else
        ObjectTextToBinary(Input, Binary);
      Binary.Position := 0;
      Binary.ReadComponent(Form);
      Show(Form, '');
    except
      on E: Exception do
        WriteLn('error ', E.ClassName, ': ', E.Message);
    end;
  finally
    Form.Free;
    Binary.Free;
    Input.Free;
  end;
end;

var
  Form: TStreamForm;
  I: Integer;
begin
  SetMultiByteConversionCodePage(CP_UTF8);
  RegisterClasses([TStreamForm, TStreamPanel]);
  if (ParamCount >= 1) and (ParamStr(1) = 'check') then
  begin
    for I := 2 to ParamCount do
      Check(ParamStr(I));
    Exit;
  end;
  Form := BuildForm;
  try
    SaveBinary(Form, 'form.bin');
    SaveResource(Form, 'form.res');
    SaveText('form.bin', 'form.txt');
  finally
    Form.Free;
  end;
end.
