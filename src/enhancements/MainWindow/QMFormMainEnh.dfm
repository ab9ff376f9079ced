object FormMainEnh: TFormMainEnh
  Left = 300
  Top = 200
  BorderStyle = bsNone
  Caption = 'MainForm'
  ClientHeight = 249
  ClientWidth = 393
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object bvlFrame: TBevel
    Left = 8
    Top = 8
    Width = 377
    Height = 233
    Shape = bsFrame
  end
  object ckbToolbar: TCheckBox
    Left = 24
    Top = 24
    Width = 345
    Height = 17
    Caption = 'Install Tools Toolbar'
    TabOrder = 0
  end
  object chkNewMenu: TCheckBox
    Left = 24
    Top = 56
    Width = 345
    Height = 17
    Caption = 'Install New Unit and  New  DataModule  to File Menu(Only for D5/C5)'
    TabOrder = 1
  end
  object chkMoveMenu: TCheckBox
    Left = 24
    Top = 88
    Width = 345
    Height = 17
    Caption = 'Change New menuitems under File Menu to D5/C5 style(Only for D6/C6)'
    TabOrder = 2
  end
end
