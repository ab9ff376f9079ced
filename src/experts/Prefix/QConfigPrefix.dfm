object FormConfigPrefix: TFormConfigPrefix
  Left = 280
  Top = 180
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Configure Prefix Expert'
  ClientHeight = 389
  ClientWidth = 433
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnClose = FormClose
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object cgbAutoPrefix: TQMCheckGroupBox
    Left = 8
    Top = 4
    Width = 417
    Height = 65
    Caption = 'AutoPrefix'
    FrameVisible = False
    TabOrder = 0
    object ckbPopSuggestDlg: TCheckBox
      Left = 16
      Top = 20
      Width = 393
      Height = 17
      Caption = 'Popup Suggest Dialog'
      TabOrder = 0
    end
    object chkShowPrefixdef: TCheckBox
      Left = 16
      Top = 40
      Width = 393
      Height = 17
      Caption = 'Popup Prefix Define Dialog for  undefined component'
      TabOrder = 1
    end
  end
  object lblPrefix: TLabel
    Left = 8
    Top = 80
    Width = 29
    Height = 13
    Caption = 'Prefix:'
  end
  object reePrefix: TREEdit
    Left = 48
    Top = 76
    Width = 257
    Height = 21
    TabOrder = 1
    Expression = '^[a-zA-Z_]{1,}$'
    InputExpression = '^[a-zA-Z_]*$'
  end
  object btnModify: TButton
    Left = 316
    Top = 74
    Width = 109
    Height = 25
    Action = ActionModify
    TabOrder = 2
  end
  object lvComp: TListView
    Left = 8
    Top = 108
    Width = 417
    Height = 241
    Columns = <
      item
        Caption = 'ComponentName'
        Width = 200
      end
      item
        Caption = 'Prefix'
        Width = 100
      end>
    HideSelection = False
    ReadOnly = True
    RowSelect = True
    SortType = stText
    TabOrder = 3
    ViewStyle = vsReport
    OnClick = lvCompClick
  end
  object btnOK: TButton
    Left = 8
    Top = 356
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 4
  end
  object btnCancel: TButton
    Left = 90
    Top = 356
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 5
  end
  object btnLoad: TButton
    Left = 240
    Top = 356
    Width = 89
    Height = 25
    Caption = 'LoadPrefixes'
    TabOrder = 6
    OnClick = btnLoadClick
  end
  object btnSave: TButton
    Left = 336
    Top = 356
    Width = 89
    Height = 25
    Action = ActionSave
    TabOrder = 7
  end
  object OpenPrefixDialog: TOpenDialog
    DefaultExt = 'pre'
    Filter = 'Prefix Define File(*.pre)|*.pre'
  end
  object SavePrefixDialog: TSaveDialog
    DefaultExt = 'pre'
    Filter = 'Prefix Define File(*.pre)|*.pre'
  end
  object alConfig: TActionList
    object ActionModify: TAction
      Caption = 'Modify Prefix'
      OnExecute = ActionModifyExecute
      OnUpdate = ActionModifyUpdate
    end
    object ActionSave: TAction
      Caption = 'SavePrefixes'
      OnExecute = ActionSaveExecute
      OnUpdate = ActionSaveUpdate
    end
  end
end
