object FormAddFavor: TFormAddFavor
  Left = 250
  Top = 140
  BorderStyle = bsDialog
  Caption = 'Add to favorites'
  ClientHeight = 367
  ClientWidth = 507
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object gbWhat: TGroupBox
    Left = 8
    Top = 4
    Width = 401
    Height = 89
    Caption = 'Add what to favorites'
    TabOrder = 0
    object rbFile: TRadioButton
      Left = 12
      Top = 20
      Width = 381
      Height = 17
      Caption = 'Current file'
      Checked = True
      TabOrder = 0
      TabStop = True
      OnClick = rbWhatClick
    end
    object rbProject: TRadioButton
      Left = 12
      Top = 42
      Width = 381
      Height = 17
      Caption = 'Current project'
      TabOrder = 1
      OnClick = rbWhatClick
    end
    object rbPath: TRadioButton
      Left = 12
      Top = 64
      Width = 381
      Height = 17
      Caption = 'Current file path'
      TabOrder = 2
      OnClick = rbWhatClick
    end
  end
  object lblName: TLabel
    Left = 8
    Top = 104
    Width = 31
    Height = 13
    Caption = 'Name:'
  end
  object edtName: TEdit
    Left = 48
    Top = 100
    Width = 361
    Height = 21
    TabOrder = 1
  end
  object lblTo: TLabel
    Left = 8
    Top = 132
    Width = 16
    Height = 13
    Caption = 'To:'
  end
  object tvFavorites: TTreeView
    Left = 8
    Top = 148
    Width = 401
    Height = 211
    HideSelection = False
    ReadOnly = True
    SortType = stText
    TabOrder = 2
    OnDeletion = tvFavoritesDeletion
  end
  object btnOK: TButton
    Left = 420
    Top = 12
    Width = 75
    Height = 25
    Action = ActionAdd
    Default = True
    TabOrder = 3
  end
  object btnNewCategory: TButton
    Left = 420
    Top = 44
    Width = 75
    Height = 25
    Action = ActionNewCategory
    TabOrder = 4
  end
  object btnCancel: TButton
    Left = 420
    Top = 76
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 5
  end
  object alAddFavor: TActionList
    object ActionAdd: TAction
      Caption = 'OK'
      OnExecute = ActionAddExecute
      OnUpdate = ActionAddUpdate
    end
    object ActionNewCategory: TAction
      Caption = 'New Category'
      OnExecute = ActionNewCategoryExecute
    end
  end
end
