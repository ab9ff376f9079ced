object FormEnhCfg: TFormEnhCfg
  Left = 200
  Top = 120
  BorderStyle = bsNone
  Caption = 'FormDesigner'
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
  object gbCopyComp: TGroupBox
    Left = 24
    Top = 20
    Width = 552
    Height = 89
    Caption = 'Copy Component Settings'
    TabOrder = 0
    object lblHotKey: TLabel
      Left = 16
      Top = 56
      Width = 62
      Height = 13
      Caption = 'Set HotKey:'
    end
    object ckbCompName: TCheckBox
      Left = 16
      Top = 24
      Width = 400
      Height = 17
      Caption = 'Add Copy Component Name menu to FormDesigner Popup Menu'
      TabOrder = 0
    end
    object hkCopyCompName: THotKey
      Left = 96
      Top = 52
      Width = 161
      Height = 19
      HotKey = 32833
      InvalidKeys = [hcNone, hcShift]
      Modifiers = [hkAlt]
      TabOrder = 1
    end
  end
  object chkFastAlign: TCheckBox
    Left = 24
    Top = 124
    Width = 400
    Height = 17
    Caption = 'Add Fast Align Menuitem to FormDesigner popup menu'
    TabOrder = 1
  end
end
