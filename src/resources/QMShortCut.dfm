object FormShortCut: TFormShortCut
  Left = 380
  Top = 300
  ActiveControl = hkHotKey
  BorderStyle = bsDialog
  Caption = 'Define ShortCut'
  ClientHeight = 125
  ClientWidth = 248
  Font.Height = -13
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  PixelsPerInch = 120
  TextHeight = 16
  object gbShortCut: TGroupBox
    Left = 8
    Top = 8
    Width = 232
    Height = 65
    Caption = 'Define ShortCut'
    TabOrder = 0
    object hkHotKey: THotKey
      Left = 12
      Top = 26
      Width = 208
      Height = 24
      HotKey = 32833
      InvalidKeys = [hcNone, hcShift]
      Modifiers = [hkAlt]
      TabOrder = 0
    end
  end
  object btnOK: TButton
    Left = 72
    Top = 86
    Width = 80
    Height = 29
    Caption = 'OK'
    Default = True
    TabOrder = 1
    OnClick = btnOKClick
  end
  object btnCancel: TButton
    Left = 160
    Top = 86
    Width = 80
    Height = 29
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
end
