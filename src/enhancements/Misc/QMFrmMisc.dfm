object FormMisc: TFormMisc
  Left = 300
  Top = 200
  BorderStyle = bsNone
  Caption = 'FormMisc'
  ClientHeight = 305
  ClientWidth = 417
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object bvlFrame: TBevel
    Left = 0
    Top = 0
    Width = 417
    Height = 305
    Align = alClient
    Shape = bsFrame
    Style = bsLowered
  end
  object gbVersionInfo: TGroupBox
    Left = 8
    Top = 8
    Width = 401
    Height = 145
    Caption = 'Version Information Enhancements'
    TabOrder = 0
    object cgbIncludeTime: TQMCheckGroupBox
      Left = 8
      Top = 18
      Width = 385
      Height = 57
      Caption = 'Include last compiled time into version information'
      Checked = False
      FrameVisible = False
      TabOrder = 0
      object lblTimeFormat: TLabel
        Left = 24
        Top = 28
        Width = 84
        Height = 13
        Caption = 'DateTime Format:'
      end
      object cbTimeFormat: TComboBox
        Left = 120
        Top = 24
        Width = 257
        Height = 21
        ItemHeight = 13
        TabOrder = 0
      end
    end
    object chbAutoinc: TCheckBox
      Left = 16
      Top = 84
      Width = 377
      Height = 17
      Caption = 'Auto-increment build number for each compilation (Only for D6)'
      Enabled = False
      TabOrder = 1
    end
    object chkSynProductVer: TCheckBox
      Left = 16
      Top = 112
      Width = 377
      Height = 17
      Caption = 'Set Product Version equal to File Version'
      TabOrder = 2
    end
  end
end
