object FormCorPropCfg: TFormCorPropCfg
  Left = 230
  Top = 160
  BorderStyle = bsDialog
  Caption = 'Configure Correct Property'
  ClientHeight = 329
  ClientWidth = 529
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object btnOK: TButton
    Left = 200
    Top = 296
    Width = 75
    Height = 25
    Action = ActionConfirm
    Default = True
    TabOrder = 0
  end
  object btnCancel: TButton
    Left = 282
    Top = 296
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 1
  end
  object btnLoad: TButton
    Left = 364
    Top = 296
    Width = 75
    Height = 25
    Action = ActionLoad
    TabOrder = 2
  end
  object btnSave: TButton
    Left = 446
    Top = 296
    Width = 75
    Height = 25
    Action = ActionSave
    TabOrder = 3
  end
  object ckbCloseFile: TCheckBox
    Left = 8
    Top = 8
    Width = 150
    Height = 17
    Caption = '关闭文件时检查'
    TabOrder = 4
    Visible = False
  end
  object ckbOpenFile: TCheckBox
    Left = 168
    Top = 8
    Width = 150
    Height = 17
    Caption = '打开文件时检查'
    TabOrder = 5
    Visible = False
  end
  object ckbNewComp: TCheckBox
    Left = 328
    Top = 8
    Width = 150
    Height = 17
    Caption = '添加控件时检查'
    TabOrder = 6
    Visible = False
  end
  object gbRules: TGroupBox
    Left = 8
    Top = 4
    Width = 513
    Height = 285
    Caption = 'Define Rules'
    TabOrder = 7
    object PropGrid: TAdvStringGrid
      Left = 8
      Top = 16
      Width = 497
      Height = 261
      ColCount = 7
      RowCount = 2
      FixedRows = 1
      FixedCols = 0
      DefaultRowHeight = 21
      Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goEditing]
      Navigation.AllowInsertRow = True
      Navigation.AllowDeleteRow = True
      Navigation.AdvanceOnEnter = True
      Navigation.AdvanceInsert = True
      Navigation.AdvanceDirection = adLeftRight
      Bands.Active = True
      Bands.PrimaryColor = -2147483624
      Bands.SecondaryColor = -2147483643
      TabOrder = 0
      OnGetEditorType = PropGridGetEditorType
      OnCanEditCell = PropGridCanEditCell
      OnAutoInsertRow = PropGridAutoRow
      OnCanAddRow = PropGridCanAddRow
      OnCanInsertRow = PropGridCanInsertRow
    end
  end
  object OpenDialog: TOpenDialog
    DefaultExt = 'rul'
    Filter = 'Property Correct Rule File(*.rul)|*.rul'
  end
  object SaveDialog: TSaveDialog
    DefaultExt = 'rul'
    Filter = 'Property Correct Rule File(*.rul)|*.rul'
  end
  object CompareHolder: TStrHolder
    Strings.Strings = (
      ''
      '>='
      '<='
      '='
      '>'
      '<'
      '<>')
  end
  object ActionHolder: TStrHolder
    Strings.Strings = (
      ''
      'Warn'
      'AutoCorrect')
  end
  object alCfg: TActionList
    object ActionConfirm: TAction
      Caption = 'OK'
      OnExecute = ActionConfirmExecute
      OnUpdate = ActionConfirmUpdate
    end
    object ActionLoad: TAction
      Caption = 'Load...'
      OnExecute = ActionLoadExecute
    end
    object ActionSave: TAction
      Caption = 'Save...'
      OnExecute = ActionSaveExecute
      OnUpdate = ActionSaveUpdate
    end
  end
end
