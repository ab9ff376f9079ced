object FormFormat: TFormFormat
  Left = 240
  Top = 160
  BorderStyle = bsDialog
  Caption = 'Code Format Templates Configuration'
  ClientHeight = 405
  ClientWidth = 521
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnCloseQuery = FormCloseQuery
  PixelsPerInch = 96
  TextHeight = 13
  object gbTemplates: TGroupBox
    Left = 8
    Top = 4
    Width = 505
    Height = 169
    Caption = 'Code Format Templates'
    TabOrder = 0
    object lblTemplates: TLabel
      Left = 12
      Top = 18
      Width = 52
      Height = 13
      Caption = 'Templates:'
    end
    object lvTemplates: TListView
      Left = 12
      Top = 34
      Width = 397
      Height = 125
      Columns = <
        item
          Caption = 'Name'
          Width = 100
        end
        item
          Caption = 'Description'
          Width = 200
        end
        item
          Caption = 'HotKey'
          Width = 80
        end>
      HideSelection = False
      ReadOnly = True
      RowSelect = True
      SortType = stText
      TabOrder = 0
      ViewStyle = vsReport
      OnSelectItem = lvTemplatesSelectItem
    end
    object btnAdd: TButton
      Left = 420
      Top = 34
      Width = 75
      Height = 25
      Action = ActionAdd
      TabOrder = 1
    end
    object btnEdit: TButton
      Left = 420
      Top = 66
      Width = 75
      Height = 25
      Action = ActionEdit
      TabOrder = 2
    end
    object btnDelete: TButton
      Left = 420
      Top = 98
      Width = 75
      Height = 25
      Action = ActionDelete
      TabOrder = 3
    end
    object btnPreview: TButton
      Left = 420
      Top = 130
      Width = 75
      Height = 25
      Action = ActionPreview
      TabOrder = 4
      Visible = False
    end
  end
  object pcTemplate: TPageControl
    Left = 8
    Top = 180
    Width = 505
    Height = 185
    ActivePage = tsCodes
    TabOrder = 1
    object tsCodes: TTabSheet
      Caption = 'Codes'
      object tbTemplate: TToolBar
        Left = 0
        Top = 0
        Width = 497
        Height = 26
        Flat = True
        Images = ilTemplate
        ShowHint = True
        TabOrder = 0
        object tbBack: TToolButton
          Left = 0
          Top = 0
          Action = ActionBack
        end
        object tbBlock: TToolButton
          Left = 23
          Top = 0
          Action = ActionBlock
        end
        object tbLine: TToolButton
          Left = 46
          Top = 0
          Action = ActionLine
        end
        object tbCursor: TToolButton
          Left = 69
          Top = 0
          Action = ActionCursor
        end
      end
      object memTemplate: TMemo
        Left = 0
        Top = 26
        Width = 497
        Height = 131
        Align = alClient
        ScrollBars = ssBoth
        TabOrder = 1
        WordWrap = False
        OnChange = memTemplateChange
        OnExit = memTemplateExit
      end
    end
  end
  object btnOK: TButton
    Left = 274
    Top = 374
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 2
  end
  object btnCancel: TButton
    Left = 356
    Top = 374
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 3
  end
  object btnHelp: TButton
    Left = 438
    Top = 374
    Width = 75
    Height = 25
    Caption = 'Help'
    TabOrder = 4
    OnClick = btnHelpClick
  end
  object alTemplates: TActionList
    Images = ilTemplate
    object ActionAdd: TAction
      Caption = 'Add'
      OnExecute = ActionAddExecute
    end
    object ActionEdit: TAction
      Caption = 'Edit'
      OnExecute = ActionEditExecute
      OnUpdate = ActionEditUpdate
    end
    object ActionDelete: TAction
      Caption = 'Delete'
      OnExecute = ActionDeleteExecute
      OnUpdate = ActionEditUpdate
    end
    object ActionPreview: TAction
      Caption = 'Preview'
    end
    object ActionBack: TAction
      Category = 'Template'
      Caption = 'BackSpace'
      Hint = 'BackSpace'
      ImageIndex = 0
      Visible = False
      OnExecute = ActionBackExecute
    end
    object ActionBlock: TAction
      Category = 'Template'
      Caption = 'Insert Block'
      Hint = 'Insert Selected Block'
      ImageIndex = 1
      OnExecute = ActionBlockExecute
    end
    object ActionLine: TAction
      Category = 'Template'
      Caption = 'Insert Block line'
      Hint = 'Insert Each Line Of Selected Block'
      ImageIndex = 2
      OnExecute = ActionLineExecute
    end
    object ActionCursor: TAction
      Category = 'Template'
      Caption = 'ActionCursor'
      Hint = 'Insert Cursor'
      ImageIndex = 3
      Visible = False
      OnExecute = ActionCursorExecute
    end
  end
  object pmTemplate: TPopupMenu
    Images = ilTemplate
    object miBlock: TMenuItem
      Action = ActionBlock
    end
    object miLine: TMenuItem
      Action = ActionLine
    end
    object miBack: TMenuItem
      Action = ActionBack
    end
  end
  object ilTemplate: TImageList
  end
end
