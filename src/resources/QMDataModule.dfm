object dmQM: TdmQM
  OldCreateOrder = False
  OnCreate = DataModuleCreate
  object ActionListAign: TActionList
    Images = imlAlign
    object ActionLeft: TAction
      Caption = 'Align left edges'
      ImageIndex = 5
      OnExecute = ActionLeftExecute
    end
    object ActionHCenter: TAction
      Caption = 'Align horizontal centers'
      ImageIndex = 2
      OnExecute = ActionHCenterExecute
    end
    object ActionHWinCenter: TAction
      Caption = 'Center horizontally in window'
      ImageIndex = 4
      OnExecute = ActionHWinCenterExecute
    end
    object ActionHSpace: TAction
      Caption = 'Space equally, horizontally'
      ImageIndex = 3
      OnExecute = ActionHSpaceExecute
    end
    object ActionRight: TAction
      Caption = 'Align right edges'
      ImageIndex = 6
      OnExecute = ActionRightExecute
    end
    object ActionTop: TAction
      Caption = 'Align tops'
      ImageIndex = 7
      OnExecute = ActionTopExecute
    end
    object ActionVCenter: TAction
      Caption = 'Align vertical centers'
      ImageIndex = 8
      OnExecute = ActionVCenterExecute
    end
    object ActionVWinCenter: TAction
      Caption = 'Center vertically in window'
      ImageIndex = 0
      OnExecute = ActionVWinCenterExecute
    end
    object ActionVSpace: TAction
      Caption = 'Space equally, vertically'
      ImageIndex = 9
      OnExecute = ActionVSpaceExecute
    end
    object ActionBottom: TAction
      Caption = 'Align bottoms'
      ImageIndex = 1
      OnExecute = ActionBottomExecute
    end
  end
  object imlAlign: TImageList
  end
  object pmAlign: TPopupMenu
    Images = imlAlign
    object Alignbottoms2: TMenuItem
      Action = ActionLeft
    end
    object Alignrightedges1: TMenuItem
      Action = ActionRight
    end
    object Aligntops1: TMenuItem
      Action = ActionTop
    end
    object Alignbottoms1: TMenuItem
      Action = ActionBottom
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object Spaceequallyhorizontally1: TMenuItem
      Action = ActionHSpace
    end
    object Spaceequallyvertically1: TMenuItem
      Action = ActionVSpace
    end
    object Alignhorizontalcenters1: TMenuItem
      Action = ActionHCenter
    end
    object Alignverticalcenters1: TMenuItem
      Action = ActionVCenter
    end
    object Centerhorizontallyinwindow1: TMenuItem
      Action = ActionHWinCenter
    end
    object Centerverticallyinwindow1: TMenuItem
      Action = ActionVWinCenter
    end
  end
  object TblFavorites: TTinyTable
    DatabaseName = 'DBFavorites'
    TableName = 'TblFavorites'
    MediumType = mtDisk
    Filtered = True
    IndexName = 'IdxOrder'
    IndexDefs = <
      item
        Name = 'ID'
        Fields = 'ID'
        Options = [ixPrimary]
      end
      item
        Name = 'IdxOrder'
        Fields = 'ItemType;DisplayName'
        Options = [ixCaseInsensitive]
      end>
    FieldDefs = <
      item
        Name = 'ID'
        DataType = ftAutoInc
      end
      item
        Name = 'ParentID'
        DataType = ftInteger
      end
      item
        Name = 'ItemName'
        DataType = ftString
        Size = 256
      end
      item
        Name = 'DisplayName'
        DataType = ftString
        Size = 256
      end
      item
        Name = 'ItemType'
        DataType = ftSmallint
      end>
  end
  object DbSession: TTinySession
    Active = True
    AutoSessionName = True
    KeepConnections = False
    LockRetryCount = 20
    LockWaitTime = 100
  end
  object DbQm: TTinyDatabase
    DatabaseName = 'DBFavorites'
    FileName = 'Favorites.dat'
    MediumType = mtDisk
  end
  object OpenDialog: TOpenDialog
    Filter = 
      'Project Group file(*.bpg)|*.bpg|Delphi files(*.pas;*.bpg;*.dpr;*' +
      '.dpk;*.dfm)|*.pas;*.bpg;*.dpr;*.dpk;*.dfm|Delphi project(*.dpr;*' +
      '.bpg)|*.dpr;*.bpg|Delphi package(*.dpk)|*.dpk|Delphi unit(*.pas)' +
      '|*.pas|Text file(*.txt)|*.txt|Sql file(*.sql)|*.sql|Batch file(*' +
      '.bat)|*.bat|Type library(*.tlb;*.exe;*.dll;*.ocx)|*.tlb;*.exe;*.' +
      'dll;*.ocx|Any file(*.*)|*.*'
    FilterIndex = 2
    Options = [ofHideReadOnly, ofAllowMultiSelect, ofEnableSizing]
  end
  object imlFavorites2: TImageList
  end
  object imlFavorites: TImageList
  end
end
