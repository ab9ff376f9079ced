object FormInspCfg: TFormInspCfg
  Left = 200
  Top = 120
  BorderStyle = bsNone
  Caption = 'Object Inspector'
  ClientHeight = 380
  ClientWidth = 600
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object Bevel1: TBevel
    Left = 8
    Top = 8
    Width = 584
    Height = 364
    Shape = bsFrame
    Style = bsLowered
  end
  object ckbEditMenu: TCheckBox
    Left = 24
    Top = 24
    Width = 400
    Height = 17
    Caption = 'Install EditMenu to Property Inspector'
    TabOrder = 0
  end
  object ckbUndoMenu: TCheckBox
    Left = 24
    Top = 52
    Width = 400
    Height = 17
    Caption = 'Install Undo/Redo Menu to Property Inspector '
    TabOrder = 1
  end
end
