object FormEditorCfg: TFormEditorCfg
  Left = 300
  Top = 200
  BorderStyle = bsNone
  Caption = 'Editor'
  ClientHeight = 281
  ClientWidth = 417
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object bvlFrame: TBevel
    Left = 4
    Top = 4
    Width = 409
    Height = 273
    Shape = bsFrame
  end
  object gbMenu: TGroupBox
    Left = 12
    Top = 12
    Width = 393
    Height = 121
    Caption = 'Editor Menu Enhancements'
    TabOrder = 0
    object ckbSelectAll: TCheckBox
      Left = 12
      Top = 20
      Width = 369
      Height = 17
      Caption = 'Add select all menuitem to editor menu'
      TabOrder = 0
    end
    object ckbBreakpoint: TCheckBox
      Left = 12
      Top = 44
      Width = 369
      Height = 17
      Caption = 'Add breakpoint related menuitems to editor menu'
      TabOrder = 1
    end
    object ckbImpl: TCheckBox
      Left = 12
      Top = 68
      Width = 369
      Height = 17
      Caption = 'Add find implementation menuitem  to editor menu(Only available in Delphi)'
      TabOrder = 2
    end
    object chkExplore: TCheckBox
      Left = 12
      Top = 92
      Width = 369
      Height = 17
      Caption = 'Add explore current file menuitme to editor menu'
      TabOrder = 3
    end
  end
  object gbOther: TGroupBox
    Left = 12
    Top = 144
    Width = 393
    Height = 73
    Caption = 'Other Editor Enhancements'
    TabOrder = 1
    object ckbDblClickClose: TCheckBox
      Left = 12
      Top = 20
      Width = 369
      Height = 17
      Caption = 'DoubleClick TabControl to close page'
      TabOrder = 0
    end
    object chkPersistBookmark: TCheckBox
      Left = 12
      Top = 44
      Width = 369
      Height = 17
      Caption = 'Persistent bookmarks'
      TabOrder = 1
      OnClick = chkPersistBookmarkClick
    end
  end
end
